// An exception thrown where GTK called in stops at the barrier: the emission or the main loop
// goes on, running out of memory reaches the window's report, anything else is logged as critical.

#include "memo/barrier.h"

#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/memo/memo_window.h"
#include "tests/support/main_loop.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

// The critical messages logged while it lives.
class CriticalsCaught {
 public:
  CriticalsCaught()
      : handler_(g_log_set_handler(nullptr, G_LOG_LEVEL_CRITICAL, &CriticalsCaught::take, this)) {}
  ~CriticalsCaught() { g_log_remove_handler(nullptr, handler_); }
  CriticalsCaught(const CriticalsCaught&) = delete;
  CriticalsCaught& operator=(const CriticalsCaught&) = delete;

  [[nodiscard]] const std::vector<std::string>& messages() const { return messages_; }

 private:
  static void take(const char* /*domain*/, GLogLevelFlags /*level*/, const char* message,
                   gpointer self) {
    static_cast<CriticalsCaught*>(self)->messages_.emplace_back(message);
  }

  guint handler_;
  std::vector<std::string> messages_;
};

// The window's report for the test's length.
class OutOfMemoryReport {
 public:
  explicit OutOfMemoryReport(std::function<void()> report) {
    set_out_of_memory_report(std::move(report));
  }
  ~OutOfMemoryReport() { set_out_of_memory_report(nullptr); }
  OutOfMemoryReport(const OutOfMemoryReport&) = delete;
  OutOfMemoryReport& operator=(const OutOfMemoryReport&) = delete;
};

struct Thrown {
  const char* name;
  std::function<void()> thrown;
  // What is logged as critical (nothing when empty), and whether the window's report runs.
  std::string logged;
  bool reported;
  // Whether the window has a report at all, and whether it fails itself.
  bool window_reports = true;
  bool report_fails = false;
};

const Thrown kThrown[] = {
    {"a fault", [] { throw std::invalid_argument("no such place"); }, "where: no such place",
     false},
    {"no memory", [] { throw std::bad_alloc(); }, "", true},
    {"no memory, no window", [] { throw std::bad_alloc(); }, "where: out of memory", false, false},
    {"no memory, the report fails", [] { throw std::bad_alloc(); }, "where: out of memory", true,
     true, true},
    {"not an exception", [] { throw 42; }, "where: an unknown exception", false},
};

void expect_seen(const Thrown& thrown, const CriticalsCaught& criticals, int reports) {
  if (thrown.logged.empty()) {
    EXPECT_TRUE(criticals.messages().empty()) << thrown.name;
  } else {
    EXPECT_EQ(criticals.messages(), std::vector<std::string>{thrown.logged}) << thrown.name;
  }
  EXPECT_EQ(reports, thrown.reported ? 1 : 0) << thrown.name;
}

// Runs `emit`, whose handler runs `throws` through the barrier "where", for each kind of
// exception.
void for_each_thrown(
    const std::function<void(const Thrown& thrown, const std::function<void()>& throws)>& emit) {
  for (const Thrown& thrown : kThrown) {
    int reports = 0;
    const OutOfMemoryReport report(thrown.window_reports ? std::function<void()>([&] {
      ++reports;
      if (thrown.report_fails) {
        throw std::bad_alloc();
      }
    })
                                                         : nullptr);
    const CriticalsCaught criticals;
    emit(thrown, thrown.thrown);
    expect_seen(thrown, criticals, reports);
  }
}

TEST(Barrier, AHandlerOfASignalThatThrowsEndsAndTheEmissionGoesOn) {
  for_each_thrown([](const Thrown& thrown, const std::function<void()>& throws) {
    GSimpleAction* action = g_simple_action_new("act", nullptr);
    int after = 0;
    g_signal_connect_swapped(action, "activate", G_CALLBACK(+[](const std::function<void()>* body) {
                               barrier("where", *body);
                             }),
                             const_cast<std::function<void()>*>(&throws));
    g_signal_connect_swapped(action, "activate", G_CALLBACK(+[](int* count) { ++*count; }), &after);
    g_action_activate(G_ACTION(action), nullptr);
    EXPECT_EQ(after, 1) << thrown.name << ": the next handler runs";
    g_object_unref(action);
  });
}

TEST(Barrier, AnIdleThatThrowsIsToldWhatTheBodyCouldNotSay) {
  for_each_thrown([](const Thrown& thrown, const std::function<void()>& throws) {
    struct Idle {
      const std::function<void()>* throws;
      int runs;
    } idle{&throws, 0};
    // The fallback, G_SOURCE_REMOVE, ends the idle: it runs once.
    g_idle_add(
        +[](gpointer data) {
          auto* self = static_cast<Idle*>(data);
          ++self->runs;
          return barrier(
              "where",
              [&] {
                (*self->throws)();
                return G_SOURCE_CONTINUE;
              },
              G_SOURCE_REMOVE);
        },
        &idle);
    filemap::testing::flush_events();
    EXPECT_EQ(idle.runs, 1) << thrown.name;
  });
}

TEST(Barrier, ABodyThatFinishesGivesItsOwnResult) {
  const CriticalsCaught criticals;
  EXPECT_EQ(barrier(
                "where", [] { return 7; }, -1),
            7);
  int runs = 0;
  barrier("where", [&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(barrier(
                "where", []() -> int { throw std::runtime_error("lost"); }, -1),
            -1);
  EXPECT_EQ(criticals.messages(), std::vector<std::string>{"where: lost"});
}

// A caret inside a character, which no user can make, turns the next typed character into an
// edit the document refuses: the input method's commit logs it and the memo goes on.
TEST(Barrier, AnEditTheDocumentRefusesFromTheInputMethodIsLoggedAndTheMemoGoesOn) {
  MemoWindow memo(Encoding::kUtf8, "жж");
  memo.text().select({1, 1});
  {
    const CriticalsCaught criticals;
    memo.type("a");
    ASSERT_EQ(criticals.messages().size(), 1U);
    EXPECT_EQ(criticals.messages().front().rfind("large view: input method commit: ", 0), 0U)
        << criticals.messages().front();
  }
  EXPECT_EQ(memo.bytes(), "жж");
  memo.text().select({2, 2});
  memo.type("b");
  EXPECT_EQ(memo.bytes(), "жbж");
}

}  // namespace
}  // namespace filemap::memo::testing
