// The line break Enter types, for both views. No GTK here.
#pragma once

#include <string_view>

#include "document/document.h"

namespace filemap::editing {

// The text's own: its first line break (CRLF, CR or LF), so that a new line keeps the text's
// line ends as the file has them; LF when the text has none. Costs a lookup of the first line's
// end, whatever the text's size.
[[nodiscard]] std::string_view typed_line_break(const document::Document& document);

}  // namespace filemap::editing
