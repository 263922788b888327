/*
 * Turns clipboard bytes into a separate document: cut at a zero byte, checked as UTF-8, then
 * encoded.
 */
#include "editing/pasted.h"

#include <cstring>
#include <string>

namespace filemap::editing {

document::Document pasted_document(std::string_view utf8, text::Encoding encoding) {
  if (const void* zero = std::memchr(utf8.data(), 0, utf8.size())) {
    utf8 = utf8.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - utf8.data()));
  }
  // Checked after the cut, so invalid bytes behind a zero byte do not empty the paste.
  if (!text::is_utf8(utf8)) {
    return document::Document(encoding);
  }
  // UTF-8 holds every character: its bytes go in as they are.
  if (encoding == text::Encoding::kUtf8) {
    return document::Document::from_bytes(encoding, utf8);
  }
  // Filtering runs only when some character does not fit the encoding.
  const std::string bytes = text::can_hold(utf8, encoding)
                                ? text::encode(utf8, encoding)
                                : text::encode(text::filter_insertion(utf8, encoding), encoding);
  return document::Document::from_bytes(encoding, bytes);
}

}  // namespace filemap::editing
