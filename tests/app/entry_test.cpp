// The program as it is started: its command line, read by the real executable for --help and
// --version, and by the entry routine in this process for FILE, so that the test can look at the
// Form1 it shows and at what the process has opened.

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/unit1.h"
#include "app/version.h"
#include "tests/support/temp_folder.h"

namespace filemap::app {
namespace {

using filemap::testing::TempFolder;

struct Finished {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the installed-to-be executable with no display at all: what prints and exits must not need
// one.
Finished run_executable(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(FILEMAP_EXECUTABLE)};
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  char** environment = g_get_environ();
  environment = g_environ_unsetenv(environment, "DISPLAY");
  environment = g_environ_unsetenv(environment, "WAYLAND_DISPLAY");
  char* out = nullptr;
  char* err = nullptr;
  int wait_status = 0;
  Finished finished;
  if (g_spawn_sync(nullptr, argv.data(), environment, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                   &wait_status, nullptr)) {
    finished.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    finished.out = out;
    finished.err = err;
  }
  g_free(out);
  g_free(err);
  g_strfreev(environment);
  return finished;
}

TEST(CommandLine, VersionPrintsTheProgramsVersionAndExitsWithoutADisplay) {
  const Finished finished = run_executable({"--version"});
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.out, "filemap " FILEMAP_VERSION "\n");
  EXPECT_EQ(finished.err, "");
}

TEST(CommandLine, HelpPrintsUsageAndExitsWithoutADisplay) {
  for (const char* option : {"--help", "-h"}) {
    const Finished finished = run_executable({option});
    EXPECT_EQ(finished.status, 0) << option;
    EXPECT_EQ(finished.out.rfind("Usage:\n  filemap [OPTION…] [FILE]\n", 0), 0u) << finished.out;
    EXPECT_NE(finished.out.find("--version"), std::string::npos);
    EXPECT_EQ(finished.err, "");
  }
}

TEST(CommandLine, AnUnknownOptionFailsWithoutADisplay) {
  const Finished finished = run_executable({"--open-all"});
  EXPECT_EQ(finished.status, 1);
  EXPECT_NE(finished.err.find("--open-all"), std::string::npos) << finished.err;
}

// What the started program showed, looked at while Form1 was on the screen.
struct Started {
  int status = -1;
  bool shown = false;
  std::string edit1;
  bool nothing_open = false;
  std::vector<std::string> open_files;
};

// The files that this process has open, by path.
std::vector<std::string> open_files() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error) {
      paths.push_back(target.string());
    }
  }
  return paths;
}

// Runs the entry routine in this process with these arguments; once Form1 is shown it is read and
// closed, which ends the event loop.
Started start(const std::vector<std::string>& arguments) {
  std::vector<std::string> owned{"filemap"};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(owned.size() + 1);
  for (std::string& argument : owned) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  Started started;
  auto watch = Glib::signal_timeout().connect(
      [&started] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          auto* form = dynamic_cast<TForm1*>(window);
          if (form == nullptr || !form->get_mapped()) {
            continue;
          }
          started.shown = true;
          started.edit1 = form->Edit1->get_text();
          started.nothing_open = form->mapped_file.FileHandle == kNullHandle &&
                                 form->mapped_file.MapHandle == kNullHandle &&
                                 form->mapped_file.MapView == nullptr;
          started.open_files = open_files();
          form->close();
          return false;
        }
        return true;
      },
      10);
  started.status = run_application(static_cast<int>(owned.size()), argv.data());
  watch.disconnect();
  return started;
}

class StartedWith : public ::testing::Test {
 protected:
  void SetUp() override {
    working_folder_ = Glib::get_current_dir();
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(working_folder_.c_str()), 0); }

  TempFolder folder;

 private:
  std::string working_folder_;
};

TEST_F(StartedWith, AFileNamePutsItsFullPathIntoEdit1AndOpensNothing) {
  const std::string existing = folder.write("existing.txt", "e");
  struct Case {
    std::string argument;
    std::string edit1;
  };
  for (const Case& c : std::vector<Case>{
           {"existing.txt", existing},
           {existing, existing},
           {"./missing.txt", folder.path() + "/missing.txt"},
           {"file://" + existing, existing},
       }) {
    const Started started = start({c.argument});
    EXPECT_EQ(started.status, 0) << c.argument;
    ASSERT_TRUE(started.shown) << c.argument;
    EXPECT_EQ(started.edit1, c.edit1) << c.argument;
    EXPECT_TRUE(started.nothing_open) << c.argument;
    for (const std::string& open : started.open_files) {
      EXPECT_NE(open, existing) << c.argument;
    }
  }
}

TEST_F(StartedWith, NothingStartsWithAnEmptyEdit1) {
  const Started started = start({});
  EXPECT_EQ(started.status, 0);
  ASSERT_TRUE(started.shown);
  EXPECT_EQ(started.edit1, "");
}

TEST_F(StartedWith, MoreThanOneFileOrOneElsewhereEndsWithoutAWindow) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"a.txt", "b.txt"}, {"sftp://example.invalid/remote.txt"}}) {
    const Started started = start(arguments);
    EXPECT_EQ(started.status, 1) << arguments.front();
    EXPECT_FALSE(started.shown) << arguments.front();
  }
}

}  // namespace
}  // namespace filemap::app
