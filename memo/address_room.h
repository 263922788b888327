// GLib ends the process when one of its allocations fails, and so does Mesa when one fails while
// it makes the GL context of a new window (it writes through the null pointer), so the memo hands
// a text to GTK, and takes a text of its own, only when the address space that takes is free and
// room for a window is left after it; otherwise it throws std::bad_alloc, which the click
// dispatch shows as "Out of memory." in a window of its own, and nothing changes. What GTK takes
// must also be memory the machine can back (memory/available_memory.h).
#pragma once

#include <cstddef>

namespace filemap::memo {

// For GTK's text view taking a text of this many bytes (its buffer, line index and layout).
void ensure_room_to_show(std::size_t text_bytes);

// For a document's own copy of a text of this many bytes.
void ensure_room_to_hold(std::size_t text_bytes);

}  // namespace filemap::memo
