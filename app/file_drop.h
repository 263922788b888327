// A file dropped anywhere on the form names the file to work on: its path goes into Edit1, as the
// file dialog's choice does. The control under the pointer does not get it: the memo would insert
// the file's name as text, which a save would then write into the file.
#pragma once

namespace Gtk {
class Entry;
class Window;
}  // namespace Gtk

namespace filemap::app {

// Takes a drop of one local file anywhere on the form and refuses a drop of several files or of
// files elsewhere; a drop of text still goes to the control under the pointer.
void take_dropped_file(Gtk::Window& form, Gtk::Entry& file_name_box);

}  // namespace filemap::app
