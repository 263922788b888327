// A long file's text shows before all of it is copied, and a long case conversion shows what is
// in sight first: what a user does meanwhile, with real keys and clicks, against the file's
// bytes. The work behind the first frame is held at a gate until the test lets it go, or until
// something the user does needs the whole text and the window waits for the work, so that
// "meanwhile" lasts as long as the test needs.

#include <fcntl.h>
#include <gdk/gdkkeysyms.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "form_harness.h"
#include "tests/support/x_selection.h"

namespace filemap::app::testing {
namespace {

using namespace std::chrono_literals;

// Well past the size from which the memo shows a text in part.
constexpr std::size_t kFileSize = std::size_t{20} << 20;
// No nice value is this low.
constexpr int kNoNice = -100;

// Where the work behind the first frame waits until the test opens it.
class Gate {
 public:
  void pass(const std::atomic<bool>& released) {
    std::unique_lock lock(mutex_);
    while (!open_ && !released) {
      changed_.wait_for(lock, 5ms);
    }
    if (failing_ && !released) {
      throw std::bad_alloc();
    }
  }
  void open(bool failing = false) {
    const std::lock_guard lock(mutex_);
    open_ = true;
    failing_ = failing;
    changed_.notify_all();
  }
  void close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  bool failing_ = false;
};

// Numbered lines of ASCII up to `size` bytes, `middle` put in at `at`.
std::string lines(std::size_t size, std::size_t at = 0, const std::string& middle = "") {
  std::string text;
  text.reserve(size + 64);
  for (int i = 0; text.size() < size; ++i) {
    if (!middle.empty() && text.size() >= at && text.size() - at < 64) {
      text += middle;
    }
    text += "line " + std::to_string(i) + " of the long file\n";
  }
  text.resize(size);
  text.back() = '\n';
  return text;
}

// Long texts compared, told apart by where they first differ.
::testing::AssertionResult same(const std::string& actual, const std::string& expected) {
  if (actual == expected) {
    return ::testing::AssertionSuccess();
  }
  const auto at = static_cast<std::size_t>(
      std::mismatch(
          actual.begin(),
          actual.begin() + static_cast<std::ptrdiff_t>(std::min(actual.size(), expected.size())),
          expected.begin())
          .first -
      actual.begin());
  return ::testing::AssertionFailure()
         << actual.size() << " bytes, " << expected.size() << " expected; first differing at " << at
         << ": \"" << actual.substr(at, 40) << "\" for \"" << expected.substr(at, 40) << "\"";
}

// The two texts one after the other.
std::string joined(std::string_view first, std::string_view second) {
  std::string text;
  text.reserve(first.size() + second.size());
  text += first;
  text += second;
  return text;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

class TextInPart : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->Memo1->set_work_gate(
        [gate = gate_](const std::atomic<bool>& released) { gate->pass(released); });
    ASSERT_TRUE(focus_window(*form));
  }
  void TearDown() override {
    if (!form) {
      return;
    }
    gate_->open();
    ASSERT_TRUE(run_until([this] { return !form->Memo1->busy(); }));
    FormTest::TearDown();
  }

  // The file's text in the memo, its rest held; the focus in the memo, the caret at the start.
  void show(const std::string& bytes) {
    path_ = folder.write("long.txt", bytes);
    show_file(path_);
    ASSERT_TRUE(form->Memo1->busy());
    ASSERT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kLarge);
    ASSERT_LT(size(), bytes.size());
    form->Memo1->view().grab_focus();
    ASSERT_TRUE(run_until([this] { return form->Memo1->view().get_width() > 0; }));
    flush_events();
  }
  void let_go(bool failing = false) {
    gate_->open(failing);
    ASSERT_TRUE(run_until([this] { return !form->Memo1->busy(); }));
    flush_events();
  }

  [[nodiscard]] std::size_t size() const { return form->Memo1->document().size_bytes(); }
  [[nodiscard]] std::string bytes() const { return form->Memo1->document().text(0, size()); }
  [[nodiscard]] memo::Selection selection() const { return form->Memo1->selection(); }
  void press(unsigned keysym, unsigned modifiers = kNoModifier) {
    press_key(*form, keysym, modifiers);
  }
  // A real click at the widget's middle.
  void click_middle(Gtk::Widget& widget) {
    click_at(*form, widget, {widget.get_width() / 2.0, widget.get_height() / 2.0});
  }
  [[nodiscard]] std::string pointer_over_view() const {
    GdkCursor* cursor = gtk_widget_get_cursor(form->Memo1->view().gobj());
    return cursor != nullptr && gdk_cursor_get_name(cursor) != nullptr ? gdk_cursor_get_name(cursor)
                                                                       : "";
  }

  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
  std::string path_;
};

// Every text the own view takes for its length is shown in part, a 4 MiB or a 10 MB one as a
// 1 GB one: copying it before the click returned would hold the first frame back. A shorter text
// goes to GTK's view whole.
TEST_F(TextInPart, EveryTextLongEnoughForTheOwnViewIsShownInPart) {
  for (const std::size_t length : {TMemo::kSmallTextBelow, std::size_t{10'000'000}}) {
    SCOPED_TRACE(length);
    gate_->close();
    const std::string file = lines(length);
    show(file);
    let_go();
    EXPECT_TRUE(same(bytes(), file));
  }
  gate_->close();
  const std::string file = lines(TMemo::kSmallTextBelow - 1);
  show_file(folder.write("short.txt", file));
  EXPECT_FALSE(form->Memo1->busy());
  EXPECT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kSmall);
  EXPECT_TRUE(same(bytes(), file));
}

// The rest is copied on threads that give way to the window's where the cores are short: ten
// steps lower in priority (as far as the lowest), where the window's keys and frames go first.
TEST_F(TextInPart, TheRestIsCopiedAtALowerPriorityThanTheWindows) {
  auto work_nice = std::make_shared<std::atomic<int>>(kNoNice);
  form->Memo1->set_work_gate([gate = gate_, work_nice](const std::atomic<bool>& stop) {
    *work_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    gate->pass(stop);
  });
  show(lines(kFileSize));
  ASSERT_TRUE(run_until([&] { return *work_nice != kNoNice; }));
  const int window_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  EXPECT_EQ(*work_nice, std::min(window_nice + 10, 19));
  let_go();
}

TEST_F(TextInPart, KeysTypedWhileTheRestIsCopiedEditTheTextAndUndoKeepsTheRest) {
  const std::string file = lines(kFileSize);
  show(file);
  type_text(*form, "ab");
  ASSERT_EQ(bytes().substr(0, 40), joined("ab", file.substr(0, 38)));
  EXPECT_TRUE(form->Memo1->busy());
  let_go();
  EXPECT_TRUE(same(bytes(), joined("ab", file)));
  press(GDK_KEY_z, kControl);
  EXPECT_TRUE(same(bytes(), file));
  press(GDK_KEY_z, kControl | kShift);
  EXPECT_TRUE(same(bytes(), joined("ab", file)));
}

TEST_F(TextInPart, CtrlEndFinishesTheCopyAndWhatIsTypedAfterItLandsAtTheTrueEnd) {
  const std::string file = lines(kFileSize);
  show(file);
  press(GDK_KEY_End, kControl);
  EXPECT_FALSE(form->Memo1->busy());
  type_text(*form, "Z");
  EXPECT_TRUE(same(bytes(), file + "Z"));
  EXPECT_EQ(selection().caret, file.size() + 1);
  EXPECT_TRUE(run_until([this] {
    const auto caret = form->Memo1->caret_rectangle();
    return caret && caret->get_y() >= 0 &&
           caret->get_y() + caret->get_height() <= form->Memo1->get_height();
  }));
}

TEST_F(TextInPart, SelectAllAndCopyWhileTheRestIsCopiedCopiesTheWholeText) {
  const std::string file = lines(kFileSize);
  show(file);
  press(GDK_KEY_a, kControl);
  press(GDK_KEY_c, kControl);
  let_go();
  EXPECT_EQ(selection(), (memo::Selection{0, file.size()}));
  const std::optional<std::string> copied = filemap::testing::read_x_selection("clipboard");
  ASSERT_TRUE(copied);
  EXPECT_TRUE(same(*copied, file));
}

// The first part is valid UTF-8 and the rest is not: the text turns out windows-1251. A letter
// typed meanwhile has the copy finished first, for that answer; what came before it is typed
// at once, and what comes after it after it.
TEST_F(TextInPart, ACharacterBeyondAsciiFinishesTheCopyForTheEncoding) {
  const std::string file = lines(kFileSize, std::size_t{3} << 20, "\xC6\xE0\xF0\n");
  show(file);
  ASSERT_EQ(form->Memo1->encoding(), text::Encoding::kUtf8);
  type_text(*form, "a");
  EXPECT_TRUE(form->Memo1->busy());
  EXPECT_EQ(bytes().substr(0, 20), joined("a", file.substr(0, 19)));
  press(GDK_KEY_Cyrillic_zhe);
  EXPECT_FALSE(form->Memo1->busy());
  type_text(*form, "b");
  EXPECT_EQ(form->Memo1->encoding(), text::Encoding::kWindows1251);
  EXPECT_TRUE(same(bytes(), joined("a\xE6"
                                   "b",
                                   file)));
  EXPECT_EQ(memo_text().substr(0, 8),
            "a\xD0\xB6"
            "bline");
  EXPECT_NE(memo_text().find("\xD0\x96\xD0\xB0\xD1\x80\n"), std::string::npos);  // "Жар"
}

TEST_F(TextInPart, ACharacterBeyondAsciiIsTypedAtOnceWhenTheFirstPartDecidedTheEncoding) {
  const std::string file = joined("\xC6\xE0\xF0\n", lines(kFileSize));
  show(file);
  ASSERT_EQ(form->Memo1->encoding(), text::Encoding::kWindows1251);
  press(GDK_KEY_Cyrillic_zhe);
  EXPECT_EQ(bytes().substr(0, 5), joined("\xE6", file.substr(0, 4)));
  let_go();
  EXPECT_TRUE(same(bytes(), joined("\xE6", file)));
}

// The buttons clicked meanwhile have the copy finished first, then run in the order they were
// clicked: the whole text turned to upper case and then saved.
TEST_F(TextInPart, TheButtonsFinishTheCopyAndRunInTheirOrder) {
  const std::string file = lines(kFileSize);
  show(file);
  click(*form->Button5);
  click(*form->Button6);
  EXPECT_FALSE(form->Memo1->busy());
  EXPECT_TRUE(same(read_file(path_), upper(file)));
  EXPECT_TRUE(same(bytes(), upper(file)));
  EXPECT_FALSE(close_message_box());
  EXPECT_EQ(pointer_over_view(), "text");
}

// What the user does after a click comes after the click's work: the click into the memo and
// the keys after a case button go into the converted text, and the save after them has them.
TEST_F(TextInPart, AKeyTypedAfterACaseButtonAndAClickIntoTheMemoIsSaved) {
  const std::string file = lines(kFileSize);
  gate_->open();
  path_ = folder.write("long.txt", file);
  show_file(path_);
  ASSERT_TRUE(run_until([this] { return !form->Memo1->busy(); }));
  ASSERT_TRUE(run_until([this] { return form->Memo1->view().get_width() > 0; }));
  gate_->close();
  click_middle(*form->Button5);
  click_middle(form->Memo1->view());
  press(GDK_KEY_Home, kControl);
  type_text(*form, "m");
  click_middle(*form->Button6);
  EXPECT_TRUE(same(read_file(path_), joined("m", upper(file))));
  EXPECT_FALSE(close_message_box());
}

// Map and read clicked again while the rest is copied drops that copy for the new text, which
// takes what is typed after it; a save has the copy of the new text finished first.
TEST_F(TextInPart, AMapAndReadClickedDuringTheCopyTakesTheKeysTypedAfterIt) {
  const std::string file = lines(kFileSize);
  show(file);
  type_text(*form, "lost");
  click_middle(*form->Button4);
  ASSERT_TRUE(form->Memo1->busy());
  EXPECT_EQ(bytes().substr(0, 10), file.substr(0, 10));
  click_middle(form->Memo1->view());
  press(GDK_KEY_Home, kControl);
  type_text(*form, "k");
  click_middle(*form->Button6);
  EXPECT_FALSE(form->Memo1->busy());
  EXPECT_TRUE(same(read_file(path_), joined("k", file)));
  EXPECT_TRUE(same(bytes(), joined("k", file)));
  EXPECT_FALSE(close_message_box());
}

// Save and close all clicked while the rest is copied run before the keys typed after them: the
// file has what was typed before the save, the memo all of it, in the order it was typed.
TEST_F(TextInPart, SaveAndCloseAllClickedDuringTheCopyRunBeforeTheKeysAfterThem) {
  const std::string file = lines(kFileSize);
  show(file);
  type_text(*form, "a");
  click_middle(*form->Button6);
  click_middle(*form->Button8);
  click_middle(form->Memo1->view());
  press(GDK_KEY_Home, kControl);
  type_text(*form, "b");
  EXPECT_TRUE(same(read_file(path_), joined("a", file)));
  EXPECT_TRUE(same(bytes(), joined("ba", file)));
  EXPECT_FALSE(close_message_box());
}

// A save clicked right after map and read, before the window has laid the new view out, waits
// for the copy; the click into the memo that waited meanwhile still finds the view there, and
// the keys after it go into the text.
TEST_F(TextInPart, AClickIntoANewViewThatWaitedBehindASaveFindsIt) {
  const std::string file = lines(kFileSize);
  path_ = folder.write("long.txt", file);
  open(path_);
  click(*form->Button3);
  // Both in one turn of the main loop, as when the save's click waited in the display's queue.
  click(*form->Button4);
  click(*form->Button6);
  EXPECT_GT(form->Memo1->view().get_width(), 0);
  click_middle(*form->Memo1);
  press(GDK_KEY_Home, kControl);
  type_text(*form, "m");
  click_middle(*form->Button6);
  EXPECT_TRUE(same(bytes(), joined("m", file)));
  EXPECT_TRUE(same(read_file(path_), joined("m", file)));
  EXPECT_FALSE(close_message_box());
}

TEST_F(TextInPart, ClosingTheWindowWhileTheRestIsCopiedStopsTheCopy) {
  show(lines(kFileSize));
  type_text(*form, "a");
  form.reset();
  flush_events();
}

TEST_F(TextInPart, ARestThatCannotBeHadLeavesTheTextThatWasThere) {
  form->Memo1->set_text("the text before");
  show(lines(kFileSize));
  type_text(*form, "a");
  let_go(true);
  EXPECT_EQ(memo_text(), "the text before");
  expect_box("Out of memory.", kErrorIcon);
}

TEST_F(TextInPart, AFileCutShortWhileTheRestIsCopiedEndsWhereItWasCut) {
  const std::string file = lines(kFileSize);
  show(file);
  constexpr std::size_t kCut = std::size_t{5} << 20;
  ASSERT_EQ(truncate(path_.c_str(), kCut), 0);
  let_go();
  EXPECT_TRUE(same(bytes(), file.substr(0, kCut)));
  EXPECT_FALSE(close_message_box());
}

// Upper case converts a long text before the click returns, with no work left to wait for: a
// key typed at once goes in after it, and undo then gives back the exact bytes, step by step.
TEST_F(TextInPart, ALongCaseConversionIsDoneAtOnceAndTheNextKeyGoesIn) {
  const std::string file = lines(kFileSize);
  gate_->open();
  show_file(folder.write("long.txt", file));
  ASSERT_TRUE(run_until([this] { return !form->Memo1->busy(); }));
  ASSERT_EQ(bytes(), file);
  form->Memo1->view().grab_focus();
  flush_events();
  gate_->close();
  click(*form->Button5);
  EXPECT_FALSE(form->Memo1->busy());
  EXPECT_TRUE(same(bytes(), upper(file)));
  type_text(*form, "q");
  EXPECT_FALSE(form->Memo1->busy());
  EXPECT_TRUE(same(bytes(), joined("q", upper(file))));
  press(GDK_KEY_z, kControl);
  EXPECT_TRUE(same(bytes(), upper(file)));
  press(GDK_KEY_z, kControl);
  EXPECT_TRUE(same(bytes(), file));
}

}  // namespace
}  // namespace filemap::app::testing
