// Case conversion over the store: each piece is converted while it is copied straight into new
// storage, one pass over the text; a piece that does not change gives its room back and stays as
// it is. The old pieces stay with the history.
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
  // The room last taken, not needed after all.
  void give_back(std::size_t size) { used_ -= size; }
  [[nodiscard]] const std::shared_ptr<Chunk>& chunk() const { return chunk_; }

 private:
  std::shared_ptr<Chunk> chunk_;
  std::size_t used_ = 0;
};

// Where two texts of one length first differ, and how many bytes they share at the end; they do
// differ. Blocks are compared with memcmp, which is fast; only one block is searched bytewise.
std::size_t first_difference(std::string_view a, std::string_view b) {
  constexpr std::size_t kStep = 64;
  std::size_t at = 0;
  while (at + kStep <= a.size() && std::memcmp(a.data() + at, b.data() + at, kStep) == 0) {
    at += kStep;
  }
  while (a[at] == b[at]) {
    ++at;
  }
  return at;
}

std::size_t last_difference_from_end(std::string_view a, std::string_view b) {
  constexpr std::size_t kStep = 64;
  std::size_t kept = 0;
  while (kept + kStep <= a.size() && std::memcmp(a.data() + a.size() - kept - kStep,
                                                 b.data() + b.size() - kept - kStep, kStep) == 0) {
    kept += kStep;
  }
  while (a[a.size() - 1 - kept] == b[b.size() - 1 - kept]) {
    ++kept;
  }
  return kept;
}

}  // namespace

std::optional<Change> Document::State::convert_case(bool upper) {
  const std::size_t size = detail::sum_of(root).bytes;
  ConvertedBytes converted_bytes;
  std::size_t offset = 0;
  std::size_t first_changed = size;
  struct {
    std::size_t at;
    const char* old_bytes;
    const char* new_bytes;
    std::size_t size;
  } last_changed{};
  const auto convert = [&](const Piece& piece, Piece& converted) {
    const std::string_view old_bytes = piece.view();
    const std::size_t at = offset;
    offset += old_bytes.size();
    char* const to = converted_bytes.take(old_bytes.size(), size - at);
    const bool changed = upper ? text::to_upper_copy(old_bytes, to, encoding)
                               : text::to_lower_copy(old_bytes, to, encoding);
    if (!changed) {
      converted_bytes.give_back(old_bytes.size());
      return false;
    }
    const std::string_view new_bytes(to, old_bytes.size());
    if (first_changed == size) {
      first_changed = at + first_difference(new_bytes, old_bytes);
    }
    // Letters change into letters of the same length, so the counts stay.
    converted = {converted_bytes.chunk(), to, piece.counts};
    last_changed = {at, old_bytes.data(), to, old_bytes.size()};
    return true;
  };
  detail::Tree converted = detail::map_pieces(root, convert);
  if (converted == root) {
    return std::nullopt;
  }
  const std::size_t changed_end =
      last_changed.at + last_changed.size -
      last_difference_from_end({last_changed.new_bytes, last_changed.size},
                               {last_changed.old_bytes, last_changed.size});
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
