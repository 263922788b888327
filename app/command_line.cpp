/*
 * Sets up the options and help texts on the application and turns the files it is handed into one
 * path; run_application calls take_command_line before run() and file_name_to_start_with from its
 * open handler.
 */
#include "app/command_line.h"

#include <iostream>
#include <stdexcept>

#include "app/version.h"

namespace filemap::app {

void take_command_line(Gio::Application& application) {
  application.set_option_context_parameter_string("[FILE]");
  application.set_option_context_summary(
      "Works on one file through a memory mapping, one button a step. FILE, when given, is put\n"
      "into the file name box; nothing is opened until the buttons are pressed.");
  application.add_main_option_entry(Gio::Application::OptionType::BOOL, "version", '\0',
                                    "Print the program's version and exit");
  application.signal_handle_local_options().connect(
      [](const Glib::RefPtr<Glib::VariantDict>& options) {
        if (options->contains("version")) {
          std::cout << "filemap " FILEMAP_VERSION "\n";
          // Zero ends the process as a success, before handlers connected later to this signal
          // run.
          return 0;
        }
        // Go on: GApplication registers and then opens the files or activates.
        return -1;
      },
      false);
}

std::string file_name_to_start_with(const std::vector<Glib::RefPtr<Gio::File>>& files) {
  // An empty list is refused too, so front() below has a file to return.
  if (files.size() != 1) {
    throw std::invalid_argument("only one FILE can be given");
  }
  std::string path = files.front()->get_path();
  if (path.empty()) {
    throw std::invalid_argument("not a local file: " + files.front()->get_uri());
  }
  return path;
}

}  // namespace filemap::app
