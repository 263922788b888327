/*
 * Steps byte by byte from the end of the inserted bytes to a character boundary.
 */
#include "editing/caret.h"

namespace filemap::editing {

std::size_t caret_after(const document::Document& document, const document::Change& change) {
  std::size_t caret = change.begin + change.inserted;
  while (!document.is_char_boundary(caret)) {
    ++caret;
  }
  return caret;
}

}  // namespace filemap::editing
