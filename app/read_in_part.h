// Map and read for a long text: its first part is read at once, so that it shows before the
// rest, which is read on another thread. No GTK here.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>

#include "document/document.h"
#include "mapping/mapped_file.h"

namespace filemap::app {

struct FirstPart {
  document::Document text;
  // The text ended inside the part (its end, a zero byte or a fault): there is no rest.
  bool whole = false;
  std::optional<std::size_t> fault_at;  // as read_view_text gives it, when whole
};

// About `bytes` of the text, cut so that the rest starts a character and a line break: UTF-8
// when those bytes are, windows-1251 otherwise.
[[nodiscard]] FirstPart read_first_part(const ViewToRead& read, std::size_t bytes);

// The text after the first `first_size` bytes, in the encoding the whole text takes. The whole
// text is read again, as map and read reads it (several threads, the zero byte, a fault's page
// ending it), and what follows the first part is taken from it; fault_at as read_view_text
// gives it. Throws Stopped when `stop` is set meanwhile, std::bad_alloc.
[[nodiscard]] document::Document read_rest(const ViewToRead& read, std::size_t first_size,
                                           const std::atomic<bool>& stop,
                                           std::optional<std::size_t>& fault_at);

}  // namespace filemap::app
