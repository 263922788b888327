// The line break Enter types, for both views. No GTK here.
#pragma once

#include <cstddef>
#include <string_view>

#include "document/document.h"

namespace filemap::editing {

// The text's own: its first line break (CRLF, CR or LF), so that a new line keeps the text's
// line ends as the file has them; LF when the text has none. Costs a lookup of the first line's
// end, whatever the text's size.
[[nodiscard]] std::string_view typed_line_break(const document::Document& document);

// What Enter types between the characters `before` and `after` ('\0' where there is none): the
// text's own break `own`, unless it would join one of them into one break with it (a CR typed
// just before an LF, an LF just after a CR) and so start no new line; then CRLF, which joins
// neither side.
[[nodiscard]] std::string_view unjoined_line_break(std::string_view own, char before, char after);

// What Enter types in place of bytes [begin, end) of the document: the text's own break, unjoined
// from the bytes around the range.
[[nodiscard]] std::string_view typed_line_break(const document::Document& document,
                                                std::size_t begin, std::size_t end);

}  // namespace filemap::editing
