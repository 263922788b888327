/*
 * Learns the text's break from the two bytes before its second line, then checks it against the
 * bytes beside the replaced range.
 */
#include "editing/line_break.h"

#include <string>

namespace filemap::editing {

std::string_view typed_line_break(const document::Document& document) {
  if (document.line_count() < 2) {
    return "\n";
  }
  // The first line ends just after its break.
  const std::size_t end = document.byte_of_line_start(1);
  // A first line that is only a break may be one byte long, so the read then starts at 0.
  const std::string tail = document.text(end >= 2 ? end - 2 : 0, end);
  if (tail.back() == '\r') {
    return "\r";
  }
  return tail == "\r\n" ? "\r\n" : "\n";
}

std::string_view unjoined_line_break(std::string_view own, char before, char after) {
  // LF typed after a CR would only complete a CRLF; CRLF there gives CR CR LF, two breaks.
  if ((own == "\r" && after == '\n') || (own == "\n" && before == '\r')) {
    return "\r\n";
  }
  return own;
}

std::string_view typed_line_break(const document::Document& document, std::size_t begin,
                                  std::size_t end) {
  const std::string before = begin > 0 ? document.text(begin - 1, begin) : std::string(1, '\0');
  const std::string after =
      end < document.size_bytes() ? document.text(end, end + 1) : std::string(1, '\0');
  return unjoined_line_break(typed_line_break(document), before[0], after[0]);
}

}  // namespace filemap::editing
