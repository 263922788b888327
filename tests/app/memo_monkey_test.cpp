// A monkey at the memo of the real form, for each view and for texts of each kind of line end and
// encoding: seeded random real events (memo_monkey.h), after each of which the program is alive,
// has logged no warning and shows no error, and the memo's state holds together; at the end
// everything is undone with Ctrl+Z and saved, and the file is the same to the byte.
//
// FILEMAP_MONKEY_SEED replays a seed (a run prints the one it drew), FILEMAP_MONKEY_STEPS runs
// that many steps, FILEMAP_MONKEY_SECONDS gives each view that many seconds over its texts
// instead of 30, FILEMAP_MONKEY_WITHOUT leaves out the events it names (comma-separated).

#include <gdk/gdkkeysyms.h>
#include <gtkmm/textview.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "form_harness.h"
#include "memo_monkey.h"
#include "tests/support/logged_warnings.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

using Clock = std::chrono::steady_clock;

// windows-1251 Cyrillic and Latin words, every line ended by CRLF.
std::string windows1251_crlf() {
  std::string text;
  for (int i = 0; i < 120; ++i) {
    text += "\xD1\xF2\xF0\xEE\xEA\xE0 " + std::to_string(i) +
            " \xEF\xF0\xE8\xEC\xE5\xF0 text \xB8\xE6\xE8\xEA \xA8\xC6\r\n";
  }
  return text;
}

// UTF-8 of one to four bytes a character, a combining accent among them, lines ended by LF,
// CRLF and CR in turn.
std::string utf8_mixed_line_ends() {
  constexpr std::array<std::string_view, 3> kLineEnds{"\n", "\r\n", "\r"};
  std::string text;
  for (int i = 0; i < 120; ++i) {
    text += "\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 " + std::to_string(i) +
            " \xE2\x82\xAC \xF0\x9D\x84\x9E e\xCC\x81 words";
    text += kLineEnds[static_cast<std::size_t>(i) % kLineEnds.size()];
  }
  return text;
}

// Lone CRs and lone LFs, an LF before a CR, and no CRLF at all.
std::string lone_cr_and_lf() {
  std::string text;
  for (int i = 0; i < 120; ++i) {
    text += "line " + std::to_string(i) + (i % 3 == 0 ? "\r" : (i % 3 == 1 ? "\n" : "\n\r"));
  }
  return text;
}

// One line longer than the memo's own view takes for GTK's, then a few short ones.
std::string long_line() {
  std::string text;
  for (int i = 0; text.size() < 20'000; ++i) {
    text += "word" + std::to_string(i) + " \xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE ";
  }
  text += "\n";
  for (int i = 0; i < 20; ++i) {
    text += "short line " + std::to_string(i) + "\n";
  }
  return text;
}

struct MonkeyCase {
  TMemo::ViewKind view;
  const char* name;
  std::string (*text)();
  // How many cases the view shares its time with.
  int cases_of_view;
};

const MonkeyCase kCases[] = {
    {TMemo::ViewKind::kSmall, "Windows1251Crlf", &windows1251_crlf, 3},
    {TMemo::ViewKind::kSmall, "Utf8MixedLineEnds", &utf8_mixed_line_ends, 3},
    {TMemo::ViewKind::kSmall, "LoneCrAndLf", &lone_cr_and_lf, 3},
    {TMemo::ViewKind::kLarge, "Windows1251Crlf", &windows1251_crlf, 4},
    {TMemo::ViewKind::kLarge, "Utf8MixedLineEnds", &utf8_mixed_line_ends, 4},
    {TMemo::ViewKind::kLarge, "LoneCrAndLf", &lone_cr_and_lf, 4},
    {TMemo::ViewKind::kLarge, "LongLine", &long_line, 4},
};

void PrintTo(const MonkeyCase& monkey_case, std::ostream* out) {
  *out << (monkey_case.view == TMemo::ViewKind::kSmall ? "small view, " : "large view, ")
       << monkey_case.name;
}

std::string case_name(const ::testing::TestParamInfo<MonkeyCase>& info) {
  return std::string(info.param.view == TMemo::ViewKind::kSmall ? "Small" : "Large") + "_" +
         info.param.name;
}

std::optional<std::uint64_t> number_from(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  return std::stoull(value);
}

std::set<std::string, std::less<>> left_out_events() {
  std::set<std::string, std::less<>> left_out;
  const char* value = std::getenv("FILEMAP_MONKEY_WITHOUT");
  std::stringstream names(value != nullptr ? value : "");
  for (std::string name; std::getline(names, name, ',');) {
    if (!name.empty()) {
      left_out.insert(name);
    }
  }
  return left_out;
}

// Warnings GTK 4.8 logs for what a user may do, not for a fault of the program. A menu popped
// up under a held button takes the button's release: GTK then counts the active state of the
// widgets the press went to down from nothing and says so, for the popover menu and its content
// (GTK's own demos log it too) and for whatever lay under the pointer, the memo's scroll bar and
// scrolled window among them. Neither view touches that state.
bool harmless(const filemap::testing::LoggedMessage& message) {
  return message.text.starts_with("Broken accounting of active state for widget");
}

class MemoMonkeyTest : public FormTest, public ::testing::WithParamInterface<MonkeyCase> {
 protected:
  void SetUp() override {
    filemap::testing::take_logged_warnings();
    FormTest::SetUp();
    form->Memo1->set_view_choice(TMemo::only(GetParam().view));
  }

  [[nodiscard]] std::string bytes() const {
    const document::Document& document = form->Memo1->document();
    return document.text(0, document.size_bytes());
  }

  // After every step: the window is there and has said nothing, GTK has logged no warning, and
  // the memo's selection lies on its characters, which its view shows.
  [[nodiscard]] ::testing::AssertionResult holds_together() const {
    std::string warnings;
    for (const auto& message : filemap::testing::take_logged_warnings()) {
      if (!harmless(message)) {
        warnings += "\n  " + message.domain + ": " + message.text;
      }
    }
    if (!warnings.empty()) {
      return ::testing::AssertionFailure() << "logged:" << warnings;
    }
    if (!form->get_mapped()) {
      return ::testing::AssertionFailure() << "the form is gone";
    }
    if (const auto boxes = message_boxes(); !boxes.empty()) {
      return ::testing::AssertionFailure()
             << "a message box is open: " << seen_box(*boxes.front()).text;
    }
    const document::Document& document = form->Memo1->document();
    const memo::Selection selection = form->Memo1->selection();
    for (const std::size_t end : {selection.anchor, selection.caret}) {
      if (end > document.size_bytes()) {
        return ::testing::AssertionFailure()
               << "the selection ends at byte " << end << " past " << document.size_bytes();
      }
      if (document.encoding() == text::Encoding::kUtf8 && end < document.size_bytes() &&
          (static_cast<unsigned char>(document.text(end, end + 1)[0]) & 0xC0U) == 0x80U) {
        return ::testing::AssertionFailure()
               << "the selection ends at byte " << end << ", inside a character";
      }
    }
    if (auto* view = dynamic_cast<Gtk::TextView*>(&form->Memo1->view())) {
      if (const std::string shown = view->get_buffer()->get_text(true); shown != memo_text()) {
        return ::testing::AssertionFailure()
               << "GTK's text view shows another text than the memo's: "
               << where_they_part(shown, memo_text());
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_P(MemoMonkeyTest, KeepsTheFileThroughRandomEvents) {
  const MonkeyCase& monkey_case = GetParam();
  const std::uint64_t seed = number_from("FILEMAP_MONKEY_SEED").value_or(std::random_device{}());
  const auto steps = number_from("FILEMAP_MONKEY_STEPS");
  const auto seconds_per_view = number_from("FILEMAP_MONKEY_SECONDS").value_or(30);
  const auto run_for = std::chrono::milliseconds(seconds_per_view * 1000 /
                                                 static_cast<unsigned>(monkey_case.cases_of_view));
  const auto left_out = left_out_events();
  for (const std::string& name : left_out) {
    ASSERT_TRUE(MemoMonkey::event_names().contains(name)) << "no event is called " << name;
  }
  ASSERT_LT(left_out.size(), MemoMonkey::event_names().size()) << "every event is left out";
  const std::string replay = "FILEMAP_MONKEY_SEED=" + std::to_string(seed);
  std::fprintf(stderr, "monkey: %s replays this run\n", replay.c_str());
  SCOPED_TRACE(replay);

  // The file through the real form: its name typed, then "Открыть файл", "Создать File Mapping"
  // and "Отобразить файл в память" clicked.
  const std::string original = monkey_case.text();
  const std::string path = folder.write("monkey.txt", original);
  ASSERT_TRUE(focus_window(*form));
  form->Edit1->grab_focus();
  type_text(*form, path);
  for (Gtk::Button* button : {form->Button2, form->Button3, form->Button4}) {
    click_at(*form, *button, {button->get_width() / 2.0, button->get_height() / 2.0});
  }
  ASSERT_TRUE(run_until([&] { return bytes() == original; })) << "the file was not shown";
  ASSERT_EQ(form->Memo1->view_kind(), monkey_case.view);
  ASSERT_TRUE(run_until([this] { return form->Memo1->view().get_width() > 0; }));
  click_at(*form, form->Memo1->view(), {3, 3});
  // What the showing logs is logged by the time it is drawn. Not fatal: what the monkey finds
  // after it is a fault of its own.
  settle_frames();
  EXPECT_TRUE(holds_together()) << "with the file shown";

  MemoMonkey monkey(*form, seed, left_out);
  const ::testing::TestResult& result =
      *::testing::UnitTest::GetInstance()->current_test_info()->result();
  const auto until = Clock::now() + run_for;
  std::uint64_t step = 0;
  while (steps ? step < *steps : Clock::now() < until) {
    ++step;
    const int failures_before = result.total_part_count();
    const std::string done = monkey.step();
    std::fprintf(stderr, "monkey step %llu: %s\n", static_cast<unsigned long long>(step),
                 done.c_str());
    const auto well = holds_together();
    if (result.total_part_count() != failures_before || !well) {
      FAIL() << "after step " << step << " (" << done << "): " << well.message()
             << "\nreplay: " << replay << " FILEMAP_MONKEY_STEPS=" << step << " ctest -R '"
             << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "'";
    }
  }

  // Everything undone as a user does it, the focus back in the memo first.
  click_at(*form, form->Memo1->view(), {3, 3});
  const std::uint64_t most_presses = 4 * step + 16;
  for (std::uint64_t i = 0; i < most_presses && form->Memo1->document().can_undo(); ++i) {
    press_key(*form, GDK_KEY_z, kControl);
  }
  ASSERT_FALSE(form->Memo1->document().can_undo()) << "Ctrl+Z did not undo everything";
  ASSERT_TRUE(holds_together());
  EXPECT_TRUE(bytes() == original)
      << "undone, the memo is not the file: " << where_they_part(bytes(), original);
  click_at(*form, *form->Button6, {form->Button6->get_width() / 2.0, 5});
  ASSERT_TRUE(holds_together());
  const std::string saved = read_file(path);
  EXPECT_TRUE(saved == original) << "saved, the file changed: " << where_they_part(saved, original);
  std::fprintf(stderr, "monkey: %llu steps\n", static_cast<unsigned long long>(step));
}

INSTANTIATE_TEST_SUITE_P(Monkey, MemoMonkeyTest, ::testing::ValuesIn(kCases), case_name);

}  // namespace
}  // namespace filemap::app::testing
