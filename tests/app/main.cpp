// The window tests run inside a GTK application's main loop, as the program's window does.

#include <glibmm/miscutils.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>

#include "app/resources.h"
#include "app/toolkit/application_title.h"

int main(int argc, char* argv[]) {
  // Before GTK sees the command line: GoogleTest takes its own options out of it.
  testing::InitGoogleTest(&argc, argv);
  Glib::set_application_name(filemap::app::application_title(argv[0]).c_str());
  const auto application =
      Gtk::Application::create("org.filemap.Filemap.Tests", Gio::Application::Flags::NON_UNIQUE);
  int status = 1;
  application->signal_startup().connect([] { filemap::app::install_application_resources(); });
  application->signal_activate().connect([&] { status = RUN_ALL_TESTS(); });
  application->run();
  return status;
}
