// What the large view puts on a clipboard: a range of a snapshot of the document (which shares
// the document's pieces, so nothing is copied up front), written out as UTF-8 a block at a time
// only when someone reads it. A copy of a whole 1 GB text costs nothing until it is pasted.
#pragma once

#include <gdk/gdk.h>

#include <cstddef>
#include <optional>

#include "document/document.h"

namespace filemap::memo::large {

// A new provider (full reference) of bytes [begin, end) of `snapshot`, as text/plain UTF-8.
[[nodiscard]] GdkContentProvider* new_text_provider(document::Document snapshot, std::size_t begin,
                                                    std::size_t end);

// What a provider of ours offers, for a paste inside the program that takes its pieces as they
// are; nullopt for any other provider. Valid while the provider lives.
struct ProvidedText {
  const document::Document* snapshot;
  std::size_t begin;
  std::size_t end;
};
[[nodiscard]] std::optional<ProvidedText> provided_text(GdkContentProvider* provider);

}  // namespace filemap::memo::large
