// Edit1 takes a file name: a paste into it (Ctrl+V, Shift+Insert, the context menu's Paste, a
// middle click of the primary selection) is read here rather than by GTK's text, which reads the
// whole offered text, however many megabytes, before inserting it and keeps the window waiting
// meanwhile. The read stops once the text is longer than a path can be (PATH_MAX bytes): such a
// paste is refused with the error bell, the entry as it was, the rest never read. A shorter one
// goes in as GTK's own paste puts it: at the cursor in place of the selection, or at the clicked
// place for a middle click, undone as GTK's is; text that is not UTF-8 is refused (GTK 4.8's own
// paste puts such bytes into the entry as they come, which its text functions take for UTF-8).
#pragma once

namespace Gtk {
class Entry;
}  // namespace Gtk

namespace filemap::app {

void paste_only_file_names(Gtk::Entry& file_name_box);

}  // namespace filemap::app
