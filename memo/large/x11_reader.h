// GTK's X11 backend (4.8 to 4.18) never notices that a program reading one of our selections went
// away in the middle of an INCR transfer: its output stream waits for ever for the next chunk to
// be taken, a write of ours pending in it, and it knows the reader only by the id of its window,
// which the X server gives again to the next program that connects (each xclip gets the same).
// That stream then takes the next reader's taking of its own transfer's chunks for its own and
// writes into the same property, its empty end of transfer among them: the next reader gets part
// of the text, with success, and GTK's stream drops a reference it does not hold.
// So the window of each X program our copies are written to is watched from here: once it is
// destroyed, GTK's streams to it are cut off from the display's events, before any later event
// is read, and whoever writes through them is told, to give up. They stay, stuck (GTK has no way
// to end them that would not write to that window), with the write pending in them.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace filemap::memo::large {

// From now on the X programs asking for a selection are noticed (before GTK answers them).
void notice_x11_readers();

// Calls `gone` once (from the main loop; maybe from inside this call) when the X program that
// reads through `stream`, GTK's stream for one selection request or a converter over one, has
// destroyed its window. Any other stream (Wayland's pipe, a read within the program) ends its
// reader's reading with an error of the write, and is not watched.
void watch_x11_reader(GOutputStream* stream, std::function<void()> gone);

}  // namespace filemap::memo::large
