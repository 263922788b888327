// What a paste from another program stores, made off the main loop in a document of its own that
// the memo's document then takes by sharing its pieces. No GTK here.
#pragma once

#include <string_view>

#include "document/document.h"
#include "text/codec.h"

namespace filemap::editing {

// The bytes read from the clipboard as GTK takes them as a string: up to a zero byte, and
// nothing when they are not valid UTF-8; each character the encoding cannot hold becomes '?'.
// Throws std::bad_alloc.
[[nodiscard]] document::Document pasted_document(std::string_view utf8, text::Encoding encoding);

}  // namespace filemap::editing
