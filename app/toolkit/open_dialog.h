// OpenDialog1's stand-in: GTK's file dialog (the desktop's portal where there is one, GTK's own
// chooser otherwise) that, like TOpenDialog, opens where the file chosen last is, and the first
// time in the working folder. GTK 4.10 brought Gtk::FileDialog; GTK 4.8 has the native chooser.
#pragma once

#include <giomm/file.h>
#include <gtkmm/builder.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/version.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

#if GTKMM_CHECK_VERSION(4, 10, 0)
#include <gtkmm/filedialog.h>
#else
#include <gtkmm/filechoosernative.h>
#endif

namespace filemap::app {

class TOpenDialog {
 public:
  // The filters come from the form description; the dialog is modal over `parent`.
  TOpenDialog(const Glib::RefPtr<Gtk::Builder>& builder, Gtk::Window& parent);

  // Shows the dialog and returns true; when the user confirms a file, on_confirmed gets its full
  // path. False, with nothing shown, when the process has too few descriptors left for the
  // chooser: GLib ends the process when it cannot open the files the chooser reads.
  [[nodiscard]] bool execute(std::function<void(const std::string& path)> on_confirmed);

 private:
  void start_where_expected();

  Glib::RefPtr<Gtk::FileFilter> text_files_;
  Glib::RefPtr<Gtk::FileFilter> all_files_;
  Glib::RefPtr<Gio::File> file_name_;
#if GTKMM_CHECK_VERSION(4, 10, 0)
  Gtk::Window& parent_;
  Glib::RefPtr<Gtk::FileDialog> dialog_;
#else
  Glib::RefPtr<Gtk::FileChooserNative> chooser_;
  sigc::connection response_;
#endif
};

}  // namespace filemap::app
