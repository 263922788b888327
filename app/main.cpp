// The entry routine: the application object, Form1, the event loop until the window closes.

#include <sys/resource.h>

#include <glibmm/miscutils.h>
#include <gtkmm/application.h>

#include <iostream>
#include <memory>
#include <stdexcept>

#include "app/application_title.h"
#include "app/resources.h"
#include "app/unit1.h"
#include "app/version.h"

namespace {

// What an ELF executable keeps of a Windows version record: one string table, readable with
// `readelf -p filemap_version`.
[[gnu::used, gnu::section("filemap_version")]] constexpr char kVersionRecord[] =
    "StringFileInfo 041904E4\n"
    "CompanyName=\nFileDescription=\n"
    "FileVersion=" FILEMAP_VERSION
    "\n"
    "InternalName=\nLegalCopyright=\nLegalTrademarks=\nOriginalFilename=\nProductName=\n"
    "ProductVersion=" FILEMAP_VERSION
    "\n"
    "Comments=\n";

// Every open keeps its descriptor until close all, so a long session needs more than the usual
// soft limit; the hard limit is what the system allows this process.
void raise_descriptor_limit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  using filemap::app::TForm1;
  raise_descriptor_limit();
  const std::string executable = argc > 0 ? argv[0] : "";
  Glib::set_application_name(filemap::app::application_title(executable).c_str());
  // Named like its desktop file, so that X11 desktops match the window to its launcher.
  Glib::set_prgname(filemap::app::kApplicationId);

  // Each start is its own process with its own window, as a Windows program is.
  const auto application =
      Gtk::Application::create(filemap::app::kApplicationId, Gio::Application::Flags::NON_UNIQUE);
  std::unique_ptr<TForm1> Form1;
  int status = 0;
  application->signal_startup().connect([] { filemap::app::install_application_resources(); });
  application->signal_activate().connect([&] {
    try {
      Form1 = TForm1::create();
    } catch (const std::exception& error) {
      std::cerr << executable << ": " << error.what() << '\n';
      status = 1;
      return;
    }
    application->add_window(*Form1);
    Form1->present();
  });
  // Without argv: the program takes no command line, not even GApplication's options.
  const int loop_status = application->run();
  return status != 0 ? status : loop_status;
}
