// The memo's tests run inside a GTK application's main loop, as the program's window does.

#include <gtest/gtest.h>
#include <gtkmm/application.h>

int main(int argc, char* argv[]) {
  // Before GTK sees the command line: GoogleTest takes its own options out of it.
  testing::InitGoogleTest(&argc, argv);
  const auto application = Gtk::Application::create("org.filemap.Filemap.MemoTests",
                                                    Gio::Application::Flags::NON_UNIQUE);
  int status = 1;
  application->signal_activate().connect([&] { status = RUN_ALL_TESTS(); });
  application->run();
  return status;
}
