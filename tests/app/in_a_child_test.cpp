// What would end the process if it went wrong runs in a child: the test program started again
// for one test, which lowers a limit of its own after start-up, as a long session reaches it.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdk/gdkkeysyms.h>
#include <glibmm/spawn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shown.h"
#include "form_harness.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

// Runs the test program's one disabled test InAChild.DISABLED_<name>; gives its exit status.
int run_in_a_child(const std::string& name) {
  // Its own path, from which the program takes its title.
  const std::vector<std::string> argv = {std::filesystem::read_symlink("/proc/self/exe").string(),
                                         "--gtest_filter=InAChild.DISABLED_" + name,
                                         "--gtest_also_run_disabled_tests"};
  int status = -1;
  std::string output;
  std::string errors;
  Glib::spawn_sync("", argv, Glib::SpawnFlags::DEFAULT, {}, &output, &errors, &status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << name << " in a child: status " << status << "\n" << output << errors;
  }
  return status;
}

std::uint64_t virtual_size() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) {
      return std::stoull(line.substr(7)) << 10;
    }
  }
  return 0;
}

using InAChild = FormTest;

TEST(InAParent, RunningOutOfDescriptorsMakesTheFileDialogAMessage) {
  run_in_a_child("RunOutOfDescriptorsAndChooseAFile");
}

TEST_F(InAChild, DISABLED_RunOutOfDescriptorsAndChooseAFile) {
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
    taken.push_back(fd);
  }
  ASSERT_EQ(errno, EMFILE);
  // Room for the message box alone.
  for (int i = 0; i < 8; ++i) {
    ::close(taken.back());
    taken.pop_back();
  }

  click(*form->Button1);

  expect_box(kCannotShowOpenDialog);
  for (const int fd : taken) {
    ::close(fd);
  }
}

// A file whose text the address space has no room for, and one whose text would leave no room for
// a window after it. Either way what is left must still open the error box: GTK 4.18 with Mesa's
// software GL renderer takes about 27 MiB for it (a GL context of its own, whose shaders LLVM
// compiles), and with less Mesa writes through the null pointer a failed allocation gave it.
struct NoRoom {
  const char* name;
  std::size_t text_length;
  // What the limit leaves free past the file's view.
  std::size_t left_beside_the_view;
};

class NoRoomForTheText : public ::testing::TestWithParam<NoRoom> {};

TEST_P(NoRoomForTheText, IsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator dies under an address-space limit";
#endif
  // When a mapping fails for want of address space, glibc's malloc takes the block from another
  // thread's arena, whose reserved room counts as used already: with one arena, what the limit
  // leaves is what there is.
  setenv("MALLOC_ARENA_MAX", "1", 1);
  setenv("FILEMAP_TEXT_LENGTH", std::to_string(GetParam().text_length).c_str(), 1);
  setenv("FILEMAP_LEFT_BESIDE_THE_VIEW", std::to_string(GetParam().left_beside_the_view).c_str(),
         1);
  run_in_a_child("MapAFileWhoseTextCannotBeHad");
  unsetenv("FILEMAP_LEFT_BESIDE_THE_VIEW");
  unsetenv("FILEMAP_TEXT_LENGTH");
  unsetenv("MALLOC_ARENA_MAX");
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

INSTANTIATE_TEST_SUITE_P(InAParent, NoRoomForTheText,
                         ::testing::Values(NoRoom{"ForTheCopy", 64 * kMiB, 48 * kMiB},
                                           NoRoom{"ForAWindowAfterTheCopy", 32 * kMiB, 48 * kMiB}),
                         [](const auto& info) { return std::string(info.param.name); });

// The view of the file fits in what is left of the address space, and so does the message box.
TEST_F(InAChild, DISABLED_MapAFileWhoseTextCannotBeHad) {
  // Large blocks come from mappings of their own and go back when freed, so that the room this
  // test's own strings once took is not there for the copy to find.
  ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 1 << 20), 1);
  const std::size_t length = std::stoull(std::getenv("FILEMAP_TEXT_LENGTH"));
  const std::size_t left = std::stoull(std::getenv("FILEMAP_LEFT_BESIDE_THE_VIEW"));
  std::string text;
  while (text.size() < length) {
    text += "Строка текста: many words of a line, 0123456789\n";
  }
  open(folder.write("long.txt", text));
  click(*form->Button3);
  form->Memo1->set_document(document::Document::from_bytes(text::Encoding::kUtf8, "before"));
  const rlimit limit{virtual_size() + text.size() + left, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

  click(*form->Button4);

  expect_box("Out of memory.", kErrorIcon);
  EXPECT_EQ(memo_text(), "before");
  EXPECT_NE(form->mapped_file.MapView, nullptr) << "the new view stays mapped";
  EXPECT_EQ(form->mapped_file.view_length, text.size());
}

TEST(InAParent, APasteTheMemoHasNoRoomForIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator dies under an address-space limit";
#endif
  setenv("MALLOC_ARENA_MAX", "1", 1);
  run_in_a_child("PasteWhatTheMemoHasNoRoomFor");
  unsetenv("MALLOC_ARENA_MAX");
}

// Ctrl+V in the memo's own view: the clipboard's text fits in what is left of the address space,
// and so do the copies GDK makes to hand it over (three at once), but not the document's own.
TEST_F(InAChild, DISABLED_PasteWhatTheMemoHasNoRoomFor) {
  ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 1 << 20), 1);
  form->Memo1->set_view_choice(TMemo::only(TMemo::ViewKind::kLarge));
  form->Memo1->set_document(document::Document::from_bytes(text::Encoding::kUtf8, "before"));
  ASSERT_TRUE(focus_window(*form));
  form->Memo1->view().grab_focus();
  constexpr std::size_t kLength = std::size_t{64} << 20;
  {
    std::string text;
    while (text.size() < kLength) {
      text += "Строка текста: many words of a line, 0123456789\n";
    }
    form->Memo1->get_clipboard()->set_text(text);
  }
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  const rlimit limit{virtual_size() + kLength * 3, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

  press_key(*form, GDK_KEY_v, kControl);

  ASSERT_TRUE(run_until([] { return !message_boxes().empty(); }));
  ASSERT_EQ(setrlimit(RLIMIT_AS, &unlimited), 0);
  expect_box("Out of memory.", kErrorIcon);
  EXPECT_EQ(memo_text(), "before");
  EXPECT_EQ(form->Memo1->selection(), (memo::Selection{0, 0}));
  // The memo goes on taking edits where its caret was.
  ASSERT_TRUE(focus_window(*form));
  form->Memo1->view().grab_focus();
  type_text(*form, "a");
  EXPECT_EQ(memo_text(), "abefore");
}

}  // namespace
}  // namespace filemap::app::testing
