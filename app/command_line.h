// The command line as GTK programs take it: --help and --version print and end the process before
// any window; one FILE names the file whose path Edit1 starts with.
#pragma once

#include <giomm/application.h>
#include <giomm/file.h>

#include <string>
#include <vector>

namespace filemap::app {

// Adds --version and the texts of --help to the application's options.
void take_command_line(Gio::Application& application);

// The path Edit1 starts with for the files the command line named: the one FILE, resolved against
// the working folder as GLib resolves a command-line argument. Throws std::invalid_argument when
// more than one file is named or the one named is not on this machine's file system.
[[nodiscard]] std::string file_name_to_start_with(
    const std::vector<Glib::RefPtr<Gio::File>>& files);

}  // namespace filemap::app
