#include "editing/line_break.h"

#include <string>

namespace filemap::editing {

std::string_view typed_line_break(const document::Document& document) {
  if (document.line_count() < 2) {
    return "\n";
  }
  // The first line ends just after its break.
  const std::size_t end = document.byte_of_line_start(1);
  const std::string tail = document.text(end >= 2 ? end - 2 : 0, end);
  if (tail.back() == '\r') {
    return "\r";
  }
  return tail == "\r\n" ? "\r\n" : "\n";
}

}  // namespace filemap::editing
