// What would end the process if it went wrong runs in a child: the test program started again
// for one test, which lowers a limit of its own after start-up, as a long session reaches it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glibmm/spawn.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shown.h"
#include "form_harness.h"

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

constexpr std::uint64_t kLongText = 200'000'000;

TEST(InAParent, GtkRunningOutOfAddressSpaceIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator dies under an address-space limit";
#endif
  struct statvfs shm {};
  if (statvfs("/dev/shm", &shm) != 0 ||
      static_cast<std::uint64_t>(shm.f_bavail) * shm.f_frsize < 2 * kLongText) {
    GTEST_SKIP() << "needs 400 MB free in /dev/shm";
  }
  run_in_a_child("ShowALongFileWithLittleAddressSpace");
}

std::string long_lines() {
  std::string line = "Строка текста: many words of a line, 0123456789\n";
  std::string text;
  text.reserve(kLongText);
  while (text.size() + line.size() <= kLongText) {
    text += line;
  }
  text.resize(kLongText, '\n');
  return text;
}

TEST_F(InAChild, DISABLED_ShowALongFileWithLittleAddressSpace) {
  const std::string path = "/dev/shm/filemap-long-" + std::to_string(getpid()) + ".txt";
  { std::ofstream(path, std::ios::binary) << long_lines(); }
  open(path);
  click(*form->Button3);
  form->Memo1->set_text("before");
  const char* factor_text = std::getenv("FILEMAP_TEST_ROOM");
  const double factor = factor_text != nullptr ? std::atof(factor_text) : 3.0;
  // The view and the copy out of it fit; what GTK takes for the text does not.
  const rlimit limit{virtual_size() + static_cast<rlim_t>(factor * kLongText), RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

  click(*form->Button4);

  expect_box("Out of memory.", Gtk::MessageType::ERROR);
  EXPECT_EQ(memo_text(), "before");
  EXPECT_NE(form->mapped_file.MapView, nullptr);
  click(*form->Button5);
  click(*form->Button6);
  EXPECT_EQ(memo_text(), "BEFORE");
  unlink(path.c_str());
}

TEST(InAParent, NoRoomForTheFilesTextIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator dies under an address-space limit";
#endif
  run_in_a_child("MapAFileWhoseTextCannotBeHad");
}

// The view of the file fits in what is left of the address space; the document's copy of its
// text does not.
TEST_F(InAChild, DISABLED_MapAFileWhoseTextCannotBeHad) {
  constexpr std::size_t kLength = std::size_t{8} << 20;
  std::string text;
  while (text.size() < kLength) {
    text += "Строка текста: many words of a line, 0123456789\n";
  }
  open(folder.write("long.txt", text));
  click(*form->Button3);
  form->Memo1->set_document(document::Document::from_bytes(text::Encoding::kUtf8, "before"));
  const rlimit limit{virtual_size() + text.size() + (std::size_t{2} << 20), RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

  click(*form->Button4);

  expect_box("Out of memory.", Gtk::MessageType::ERROR);
  EXPECT_EQ(memo_text(), "before");
  EXPECT_NE(form->mapped_file.MapView, nullptr) << "the new view stays mapped";
  EXPECT_EQ(form->mapped_file.view_length, text.size());
}

}  // namespace
}  // namespace filemap::app::testing
