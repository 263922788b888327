// OpenDialog1's stand-in: GTK's native file chooser (the desktop's portal where there is one,
// GTK's own dialog otherwise) that, like TOpenDialog, opens at the file chosen last, and the first
// time in the working folder.
#pragma once

#include <giomm/file.h>
#include <gtkmm/builder.h>
#include <gtkmm/filechoosernative.h>

#include <functional>
#include <string>

namespace filemap::app {

class TOpenDialog {
 public:
  // The chooser and its filters come from the form description.
  explicit TOpenDialog(const Glib::RefPtr<Gtk::Builder>& builder);

  // Shows the chooser, modal over its window, and returns true; when the user confirms a file,
  // on_confirmed gets its full path. The chooser keeps the filter chosen last by itself. False,
  // with nothing shown, when the process has too few descriptors left for the chooser: GLib
  // ends the process when it cannot open the files the chooser reads.
  [[nodiscard]] bool execute(std::function<void(const std::string& path)> on_confirmed);

 private:
  void start_where_expected();

  Glib::RefPtr<Gtk::FileChooserNative> chooser_;
  Glib::RefPtr<Gio::File> file_name_;
  sigc::connection response_;
};

}  // namespace filemap::app
