// The eight buttons on real files: what each shows, the messages, the silent cases.

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/adjustment.h>
#include "app/shown.h"

#include "form_harness.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

// The file a panel's handle text names, through the process's own descriptor table.
std::string file_named_by(const std::string& handle_text) {
  // Reads up to eight hex digits after the dollar sign: "$0000000C" gives descriptor 12, whose
  // link is /proc/self/fd/12.
  unsigned descriptor = 0;
  if (std::sscanf(handle_text.c_str(), "$%8X", &descriptor) != 1) {
    return "not a handle: " + handle_text;
  }
  // readlink does not terminate what it writes, so the string below is built from the returned
  // length.
  char target[PATH_MAX] = {};
  const auto length =
      readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), target, sizeof target - 1);
  return length < 0 ? "no such descriptor: " + handle_text : std::string(target, length);
}

// F_GETFD fails on a closed descriptor. The answer holds only until the number is reused, so ask
// right after the close, before anything else is opened.
bool is_open(Handle handle) {
  return fcntl(handle, F_GETFD) != -1;
}

using Commands = FormTest;

TEST_F(Commands, TypicalUseRewritesTheFileAndShowsRealDescriptors) {
  const std::string path = folder.write("road.txt", "Hello, мир!\r\nsecond line\n");
  open(path);
  EXPECT_EQ(form->Panel1->get_text().raw(), handle_text(form->mapped_file.FileHandle));
  EXPECT_EQ(file_named_by(form->Panel1->get_text().raw()), path);
  click(*form->Button3);
  EXPECT_EQ(form->Panel2->get_text().raw(), handle_text(form->mapped_file.MapHandle));
  // The mapping's descriptor leads to the same file as the first panel's but has a number of its
  // own, which the next check confirms.
  EXPECT_EQ(file_named_by(form->Panel2->get_text().raw()), path);
  EXPECT_NE(form->Panel1->get_text().raw(), form->Panel2->get_text().raw());
  click(*form->Button4);
  EXPECT_EQ(memo_text(), "Hello, мир!\r\nsecond line\n");
  click(*form->Button5);
  EXPECT_EQ(memo_text(), "HELLO, МИР!\r\nSECOND LINE\n");
  click(*form->Button6);
  EXPECT_EQ(read_file(path), "HELLO, МИР!\r\nSECOND LINE\n");

  // Both numbers are copied before Button8 closes them, so they can be probed afterwards whatever
  // the close leaves in mapped_file.
  const Handle file = form->mapped_file.FileHandle;
  const Handle mapping = form->mapped_file.MapHandle;
  const std::string panel1 = form->Panel1->get_text().raw();
  const std::string panel2 = form->Panel2->get_text().raw();
  click(*form->Button8);
  EXPECT_FALSE(is_open(file));
  EXPECT_FALSE(is_open(mapping));
  // Closing releases the descriptors only: the panels go on showing the old numbers and the memo
  // its text.
  EXPECT_EQ(form->Panel1->get_text().raw(), panel1);
  EXPECT_EQ(form->Panel2->get_text().raw(), panel2);
  EXPECT_EQ(memo_text(), "HELLO, МИР!\r\nSECOND LINE\n");
  EXPECT_TRUE(message_boxes().empty());
}

TEST_F(Commands, OpeningWithAnEmptyNameFailsAndCreateMappingIsThenSilent) {
  click(*form->Button2);
  expect_box("Невозможно открыть файл.");
  EXPECT_EQ(form->Panel1->get_text().raw(), "");
  click(*form->Button3);
  // Holds only if the box of the failed open is already gone, so expect_box has to come before
  // this click.
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(form->Panel2->get_text().raw(), "");
}

TEST_F(Commands, AFailedOpenKeepsThePanel) {
  open(folder.write("a.txt", "a"));
  const std::string shown = form->Panel1->get_text().raw();
  open(folder.path() + "/missing.txt");
  expect_box("Невозможно открыть файл.");
  EXPECT_EQ(form->Panel1->get_text().raw(), shown);
}

// A form that has never tried to open a file reports the failure, unlike one whose open has just
// failed, where the same click is silent.
TEST_F(Commands, CreateMappingBeforeAnyOpenFails) {
  click(*form->Button3);
  expect_box("Невозможно создать File Mapping.");
  EXPECT_EQ(form->Panel2->get_text().raw(), "");
}

TEST_F(Commands, CreateMappingOfAnEmptyFileFailsAndKeepsThePanel) {
  // A first successful mapping gives Panel2 a text, so that keeping it can be told from never
  // having set it.
  open(folder.write("a.txt", "a"));
  click(*form->Button3);
  const std::string shown = form->Panel2->get_text().raw();
  open(folder.write("empty.txt", ""));
  click(*form->Button3);
  expect_box("Невозможно создать File Mapping.");
  EXPECT_EQ(form->Panel2->get_text().raw(), shown);
}

TEST_F(Commands, MappingBeforeAMappingExistsLeavesTheMemo) {
  form->Memo1->set_text("typed");
  open(folder.write("a.txt", "file text"));
  click(*form->Button4);
  EXPECT_EQ(memo_text(), "typed");
  EXPECT_TRUE(message_boxes().empty());
}

// Button3 is not clicked for the empty file, so the mapping made for a.txt is the only one made
// when Button4 runs; the memo must still not keep "first file".
TEST_F(Commands, AnEmptyFileOpenedAfterAnotherFilesMappingEmptiesTheMemo) {
  show_file(folder.write("a.txt", "first file"));
  ASSERT_EQ(memo_text(), "first file");
  open(folder.write("empty.txt", ""));
  click(*form->Button4);
  EXPECT_EQ(memo_text(), "");
  EXPECT_TRUE(message_boxes().empty());
}

// With no file to take it, a text is not saved, and the user is told so; an empty memo loses
// nothing.
TEST_F(Commands, ASaveWithNoUsableFileSpeaksOnlyWhenTheMemoHoldsText) {
  ASSERT_TRUE(focus_window(*form));
  click_at(*form, *form->Button6, {10, 10});
  EXPECT_TRUE(message_boxes().empty()) << "an empty memo before any open";

  const std::string path = folder.write("a.txt", "abc");
  open(path);
  click(*form->Button3);
  click_at(*form, *form->Button4, {10, 10});
  ASSERT_EQ(memo_text(), "abc");
  // The click puts the focus in the memo and Ctrl+End the caret after "abc", so the typed "de" is
  // appended.
  click_at(*form, *form->Memo1, {10, 10});
  press_key(*form, GDK_KEY_End, kControl);
  type_text(*form, "de");
  ASSERT_EQ(memo_text(), "abcde");
  click_at(*form, *form->Button8, {10, 10});
  ASSERT_TRUE(message_boxes().empty());
  click_at(*form, *form->Button6, {10, 10});
  ASSERT_TRUE(run_until([] { return !message_boxes().empty(); }));
  expect_box("Невозможно сохранить изменения в файл.");
  // The refused save leaves the file as it was, without the typed "de".
  EXPECT_EQ(read_file(path), "abc");

  form->Memo1->set_text("");
  // The window is focused again because a message box has been shown since the last time.
  ASSERT_TRUE(focus_window(*form));
  click_at(*form, *form->Button6, {10, 10});
  EXPECT_TRUE(message_boxes().empty()) << "an empty memo after close";
}

TEST_F(Commands, ASaveThatCannotBeWrittenSaysSo) {
  // /dev/full opens and reads without error but fails every write with "no space left", so the
  // failure can come only from the save.
  open("/dev/full");
  ASSERT_TRUE(message_boxes().empty());
  form->Memo1->set_text("does not fit");
  click(*form->Button6);
  expect_box("Невозможно сохранить изменения в файл.");
}

TEST_F(Commands, ASaveWritesOverTheBeginningWithoutCuttingTheFile) {
  const std::string path = folder.write("a.txt", "0123456789");
  show_file(path);
  form->Memo1->set_text("ab");
  click(*form->Button6);
  // The two bytes of "ab" replace "01"; the remaining eight stay, since the save does not
  // truncate.
  EXPECT_EQ(read_file(path), "ab23456789");
}

TEST_F(Commands, CaseButtonsOnAnEmptyMemoDoNothing) {
  click(*form->Button5);
  click(*form->Button7);
  EXPECT_EQ(memo_text(), "");
}

TEST_F(Commands, ACaseButtonThatChangesNothingLeavesCaretAndScroll) {
  // The text is already upper case and digits have no case, so Button5 has nothing to change.
  std::string lines;
  for (int i = 0; i < 200; ++i) {
    lines += "UPPER " + std::to_string(i) + "\n";
  }
  form->Memo1->set_text(lines);
  form->Memo1->select({700, 700});
  const auto scroll = form->Memo1->get_vadjustment();
  // GTK updates the adjustment's range when it lays the text out, and set_value clamps to that
  // range; scrolling before this wait could leave the value at 0.
  ASSERT_TRUE(run_until([&] { return scroll->get_upper() > 1000; }));
  scroll->set_value(500);
  flush_events();
  // The value is read back instead of assuming 500, and must be above 0 or an unwanted jump to the
  // top would go unnoticed.
  const double scrolled = scroll->get_value();
  ASSERT_GT(scrolled, 0);
  click(*form->Button5);
  flush_events();
  EXPECT_EQ(form->Memo1->selection(), (memo::Selection{700, 700}));
  EXPECT_EQ(scroll->get_value(), scrolled);
  // Button7 does have letters to change here, which shows that the case buttons act on this very
  // text. Lowering A to Z is enough for the expected value, as the lines are pure ASCII.
  click(*form->Button7);
  EXPECT_EQ(memo_text(), [&] {
    std::string lower = lines;
    for (char& c : lower) {
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower;
  }());
}

// The memo only ever holds what its encoding can save.
TEST_F(Commands, TextTheFilesEncodingCannotHoldIsSavedAsQuestionMarks) {
  const std::string path = folder.write("cp1251.txt", "\xc0\xc1\xc2");  // "АБВ"
  show_file(path);
  ASSERT_EQ(memo_text(), "АБВ");
  paste_at_end("ж€日");
  // The question mark is there right after the paste, before any save: windows-1251 has ж (E6) and
  // € (88) but not 日.
  EXPECT_EQ(memo_text(), "АБВж€?");
  click(*form->Button6);
  EXPECT_EQ(read_file(path), "\xc0\xc1\xc2\xe6\x88?");
}

TEST_F(Commands, AUtf8MemoTakesAnyText) {
  // A file of ASCII bytes alone is taken as UTF-8, so the same paste keeps 日 here.
  const std::string path = folder.write("utf8.txt", "abc");
  show_file(path);
  paste_at_end("ж€日");
  click(*form->Button6);
  EXPECT_EQ(read_file(path), "abcж€日");
}

TEST_F(Commands, PastedTextIsFilteredToo) {
  // A lone C0 is not valid UTF-8, so the file is read as windows-1251, where it is the Cyrillic А;
  // of the pasted text Я fits that encoding and 日 does not.
  const std::string path = folder.write("cp1251.txt", "\xc0");
  show_file(path);
  paste_at_end("Я日");
  EXPECT_EQ(memo_text(), "АЯ?");
}

}  // namespace
}  // namespace filemap::app::testing
