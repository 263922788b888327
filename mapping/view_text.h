// The text at the start of a mapped view: its bytes before the first zero byte. Reading stops
// early, without a fault, at a page that the file does not give.
#pragma once

#include <cstddef>
#include <optional>

#include "mapping/text_sink.h"

namespace filemap {

// Copies the text among the view's first `limit` bytes into the sink, reading each byte once; the
// text ends at the first page that faults. Gives the offset of the first page that raised a
// fault, when one did: every byte before it was read. Whether the file was cut short there or
// could not be read is for the caller to tell. Throws std::bad_alloc when the text would be
// longer than max_text_length, having read no more than max_text_length + 1 bytes and asked
// the sink for nothing.
[[nodiscard]] std::optional<std::size_t> read_view_text(const char* view, std::size_t limit,
                                                        std::size_t max_text_length,
                                                        TextSink& sink);

}  // namespace filemap
