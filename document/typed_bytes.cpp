/*
 * Appends each insertion's bytes to a shared chunk and returns the pieces cut from them, for the
 * caller to use.
 */
#include <algorithm>
#include <cstring>

#include "document/detail/state.h"

namespace filemap::document::detail {

namespace {

// Enough for a long session of typing in one allocation.
constexpr std::size_t kTypedChunk = std::size_t{1} << 20;

}  // namespace

std::vector<Piece> TypedBytes::append(std::string_view bytes, text::Encoding encoding) {
  std::vector<Piece> pieces;
  if (bytes.empty()) {
    return pieces;
  }
  // A chunk is never grown, since pieces cut earlier refer to its bytes; what is left of it stays
  // unused.
  if (!chunk_ || chunk_->capacity() - used_ < bytes.size()) {
    chunk_ = std::make_shared<Chunk>(std::max(kTypedChunk, bytes.size()));
    used_ = 0;
  }
  char* const to = chunk_->data() + used_;
  std::memcpy(to, bytes.data(), bytes.size());
  cut_into_pieces(chunk_, to, bytes.size(), encoding, pieces);
  used_ += bytes.size();
  return pieces;
}

}  // namespace filemap::document::detail
