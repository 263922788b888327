// GLib ends the process when one of its allocations fails, so the memo hands a text to GTK only
// when the address space GTK will take for it is free; otherwise it throws std::bad_alloc, which
// the click dispatch shows as "Out of memory." and nothing changes.
#pragma once

#include <cstddef>

namespace filemap::memo {

// For GTK's text view taking a text of this many bytes (its buffer, line index and layout).
void ensure_room_to_show(std::size_t text_bytes);

}  // namespace filemap::memo
