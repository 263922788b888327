#include "app/entry.h"

#include <glibmm/miscutils.h>
#include <gtkmm/application.h>
#include <gtkmm/init.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/resources.h"
#include "app/unit1.h"

namespace filemap::app {

int run_application(int argc, char* argv[]) {
  const std::string executable = argc > 0 ? argv[0] : "";
  // GTK's own application object opens the display at its startup, after the options are read,
  // so --help and --version work without one; gtkmm's constructor would open it at once.
  Gtk::init_gtkmm_internals();
  // Each start is its own process with its own window, as a Windows program is.
  const auto application = Glib::wrap(gtk_application_new(
      kApplicationId,
      static_cast<GApplicationFlags>(G_APPLICATION_NON_UNIQUE | G_APPLICATION_HANDLES_OPEN)));
  take_command_line(*application);
  // Help names the program as it was started; from then on the windows take the name that
  // desktops match to the launcher.
  const std::string window_name = Glib::get_prgname();
  Glib::set_prgname(Glib::path_get_basename(executable));
  application->signal_handle_local_options().connect(
      [&window_name](const Glib::RefPtr<Glib::VariantDict>&) {
        Glib::set_prgname(window_name);
        return -1;
      },
      false);
  std::unique_ptr<TForm1> Form1;
  int status = 0;
  const auto fail = [&](const std::exception& error) {
    std::cerr << executable << ": " << error.what() << '\n';
    status = 1;
  };
  const auto show_form = [&](const std::string& file_name) {
    try {
      Form1 = TForm1::create();
    } catch (const std::exception& error) {
      fail(error);
      return;
    }
    Form1->Edit1->set_text(file_name);
    application->add_window(*Form1);
    Form1->present();
  };
  application->signal_startup().connect([] { install_application_resources(); });
  application->signal_activate().connect([&] { show_form({}); });
  application->signal_open().connect(
      [&](const Gio::Application::type_vec_files& files, const Glib::ustring&) {
        std::string file_name;
        try {
          file_name = file_name_to_start_with(files);
        } catch (const std::invalid_argument& error) {
          fail(error);
          return;
        }
        show_form(file_name);
      });
  const int loop_status = application->run(argc, argv);
  return status != 0 ? status : loop_status;
}

}  // namespace filemap::app
