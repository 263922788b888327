// The window when the file changes behind it, the disk fails it or memory runs short.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "app/shown.h"
#include "form_harness.h"
#include "tests/support/io_faults.h"
#include "tests/support/small_tmpfs.h"

namespace filemap::app::testing {
namespace {

using filemap::testing::fail_next_close;
using filemap::testing::SmallTmpfs;
using TrustedSave = FormTest;

// Expects the question before a save, with this reason, and answers it.
void expect_question(std::string_view reason, std::string_view answer) {
  // The box is read and answered in one step, so the checks below work on a copy of what it showed
  // after it has been closed.
  const auto seen = close_message_box(answer);
  ASSERT_TRUE(seen) << "no question open: " << reason;
  EXPECT_EQ(seen->title, kTitle);
  // Only the beginning is compared, so a caller may give a shortened reason: "Файл изменился" also
  // matches the full sentence about the text read from the file.
  EXPECT_EQ(seen->text.substr(0, reason.size()), reason);
  EXPECT_NE(seen->text.find("Всё равно сохранить изменения в файл?"), std::string::npos);
  EXPECT_EQ(seen->icon, "");
  EXPECT_EQ(seen->buttons, (std::vector<std::string>{"Сохранить", "Не сохранять"}));
  EXPECT_EQ(seen->default_button, "Не сохранять");
}

// The command runs in a child process and has ended before this returns. A failed ASSERT leaves
// only this helper; the calling test goes on.
void run_elsewhere(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(TrustedSave, AnAppendByAnotherProcessIsNotOverwrittenUnasked) {
  const std::string path = folder.write("file.txt", "mine");
  show_file(path);
  run_elsewhere("printf ' theirs' >> '" + path + "'");
  // As long as the four bytes read, so a save over the longer file replaces "mine" and leaves "
  // theirs" standing after it.
  form->Memo1->set_text("MINE");

  click(*form->Button6);
  expect_question("Файл изменился после того, как из него был прочитан текст", "Не сохранять");
  EXPECT_EQ(read_file(path), "mine theirs");

  click(*form->Button6);
  expect_question("Файл изменился", "Сохранить");
  EXPECT_EQ(read_file(path), "MINE theirs");

  // Nothing has touched the file since the accepted save, so a question here would mean that the
  // window took its own write for a foreign one.
  click(*form->Button6);
  EXPECT_TRUE(message_boxes().empty()) << "after its own save the file is as the text left it";
}

TEST_F(TrustedSave, ARenameOverThePathAsksBeforeWritingIntoTheOldFile) {
  const std::string path = folder.write("file.txt", "old");
  show_file(path);
  // mv puts another file under the name, while the descriptor already open still refers to the old
  // one. Reading by path below therefore sees "new".
  run_elsewhere("printf new > '" + folder.path() + "/new' && mv '" + folder.path() + "/new' '" +
                path + "'");
  form->Memo1->set_text("edit");

  click(*form->Button6);
  expect_question("Файл переименован, удалён или заменён другим", "Не сохранять");
  EXPECT_EQ(read_file(path), "new");
}

TEST_F(TrustedSave, ASecondWindowsSaveDoesNotSilentlyUndoTheFirst) {
  const std::string path = folder.write("file.txt", "text");
  show_file(path);
  // The second window reads the file before the first one saves, so its text is out of date by the
  // time it saves.
  auto second = TForm1::create();
  second->Edit1->set_text(path);
  click(*second->Button2);
  click(*second->Button3);
  click(*second->Button4);
  form->Memo1->set_text("first window's edit");
  click(*form->Button6);
  ASSERT_TRUE(message_boxes().empty());
  second->Memo1->set_text("second");

  click(*second->Button6);
  expect_question("Файл изменился", "Не сохранять");
  EXPECT_EQ(read_file(path), "first window's edit");
  close_all(second->mapped_file);
}

TEST_F(TrustedSave, TextOfAnotherFileAsksAndTypedTextDoesNot) {
  show_file(folder.write("a.txt", "from a"));
  const std::string b = folder.write("b.txt", "bbbbbbbb");
  // The file is opened but not read into the memo, which still holds the text of a.txt.
  open(b);
  click(*form->Button6);
  expect_question("Текст прочитан не из открытого файла", "Не сохранять");
  EXPECT_EQ(read_file(b), "bbbbbbbb");

  // A fresh form is needed: the old memo's text came from a file, and typed text must be tried
  // without that past. Five typed bytes over eight then give "typedbbb".
  form.reset();
  flush_events();
  SetUp();
  form->Memo1->set_text("typed");
  open(b);
  click(*form->Button6);
  EXPECT_TRUE(message_boxes().empty());
  EXPECT_EQ(read_file(b), "typedbbb");
}

TEST_F(TrustedSave, AWriteBackLostOnCloseIsASaveThatFailed) {
  const std::string path = folder.write("file.txt", "text");
  show_file(path);
  click(*form->Button6);
  ASSERT_TRUE(message_boxes().empty());
  // Set only after the save has succeeded, so that the close is the first call to report the
  // error.
  fail_next_close(form->mapped_file.FileHandle, EIO);

  click(*form->Button8);

  expect_box("Невозможно сохранить изменения в файл.");
}

TEST_F(TrustedSave, AReadStoppedByAnUnreadablePageShowsWhatWasReadAndSaysSo) {
  const SmallTmpfs disk(64 << 10);
  if (!disk.mounted()) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const std::string page(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), 'a');
  const std::string path = disk.file("file.txt");
  std::ofstream(path, std::ios::binary) << page;
  // Extends the file without writing: with 4096-byte pages it is 12288 bytes long, of which only
  // the first 4096 have storage. The disk is filled afterwards, so no page is left for the hole
  // when it is read.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(3 * page.size())), 0);
  disk.fill();

  show_file(path);

  expect_box("Файл прочитан не полностью: часть его не удалось прочитать с диска.");
  EXPECT_EQ(memo_text(), page);
}

}  // namespace
}  // namespace filemap::app::testing
