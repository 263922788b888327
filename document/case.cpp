// Case conversion over the store: each piece is converted in a small buffer that stays in cache,
// and only pieces that change get new bytes; the old pieces stay with the history.
#include <algorithm>
#include <cstring>

#include "document/detail/state.h"

namespace filemap::document {

namespace {

using detail::Chunk;
using detail::Piece;

// Converted bytes go into chunks of this size, or less when less text remains.
constexpr std::size_t kConvertedChunk = std::size_t{16} << 20;

class ConvertedBytes {
 public:
  // Room for `size` bytes, `remaining` being what the whole conversion may still need.
  char* take(std::size_t size, std::size_t remaining) {
    if (!chunk_ || chunk_->capacity() - used_ < size) {
      chunk_ = std::make_shared<Chunk>(std::max(size, std::min(kConvertedChunk, remaining)));
      used_ = 0;
    }
    char* const at = chunk_->data() + used_;
    used_ += size;
    return at;
  }
  [[nodiscard]] const std::shared_ptr<Chunk>& chunk() const { return chunk_; }

 private:
  std::shared_ptr<Chunk> chunk_;
  std::size_t used_ = 0;
};

}  // namespace

std::optional<Change> Document::State::convert_case(bool upper) {
  const std::size_t size = detail::sum_of(root).bytes;
  std::string scratch;
  scratch.reserve(detail::kMaxPiece);
  ConvertedBytes converted_bytes;
  std::size_t offset = 0;
  std::size_t first_changed = size;
  std::size_t changed_end = 0;
  const auto convert = [&](const Piece& piece, Piece& converted) {
    const std::string_view old_bytes = piece.view();
    const std::size_t at = offset;
    offset += old_bytes.size();
    scratch.assign(old_bytes);
    if (upper) {
      text::to_upper(scratch, encoding);
    } else {
      text::to_lower(scratch, encoding);
    }
    const auto first = std::mismatch(scratch.begin(), scratch.end(), old_bytes.begin()).first;
    if (first == scratch.end()) {
      return false;
    }
    const auto last = std::mismatch(scratch.rbegin(), scratch.rend(), old_bytes.rbegin()).first;
    first_changed = std::min(first_changed, at + static_cast<std::size_t>(first - scratch.begin()));
    changed_end = at + old_bytes.size() - static_cast<std::size_t>(last - scratch.rbegin());
    char* const to = converted_bytes.take(scratch.size(), size - at);
    std::memcpy(to, scratch.data(), scratch.size());
    // Letters change into letters of the same length, so the counts stay.
    converted = {converted_bytes.chunk(), to, piece.counts};
    return true;
  };
  detail::Tree converted = detail::map_pieces(root, convert);
  if (converted == root) {
    return std::nullopt;
  }
  record(std::move(converted), first_changed, size - changed_end, Step::kNew);
  return Change{first_changed, changed_end - first_changed, changed_end - first_changed};
}

std::optional<Change> Document::to_upper() {
  return state_->convert_case(true);
}

std::optional<Change> Document::to_lower() {
  return state_->convert_case(false);
}

}  // namespace filemap::document
