// Where the caret goes after the document changed, for both views and for any change: an edit,
// an undo, a redo. No GTK here.
#pragma once

#include <cstddef>

#include "document/document.h"

namespace filemap::editing {

// The end of what `change` put in, moved on to the next character boundary where it falls
// inside a character: a case conversion (and so its undo) reports only the bytes that changed,
// which may be a character's first byte alone. An edit that joins a CR and an LF reports the
// pair as put in, so the caret goes after the joined break.
[[nodiscard]] std::size_t caret_after(const document::Document& document,
                                      const document::Change& change);

}  // namespace filemap::editing
