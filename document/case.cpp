// Case conversion over the store: each piece is converted while it is copied straight into new
// storage, one pass over the text, long texts by several threads at once; a piece that does not
// change gives its room back and stays as it is. The old pieces stay with the history.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <vector>

#include "document/detail/state.h"
#include "memory/run_in_parallel.h"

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

// The pieces in text order.
void collect_pieces(const detail::Node* node, std::vector<const Piece*>& out) {
  while (node != nullptr) {
    collect_pieces(node->left.get(), out);
    out.push_back(&node->piece);
    node = node->right.get();
  }
}

// What one piece became: nullopt when no letter in it changed.
using Converted = std::optional<Piece>;

void convert_run(std::span<const Piece* const> pieces, std::span<Converted> out, bool upper,
                 text::Encoding encoding) {
  std::size_t remaining = 0;
  for (const Piece* piece : pieces) {
    remaining += piece->counts.bytes;
  }
  ConvertedBytes converted_bytes;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view old_bytes = pieces[i]->view();
    char* const to = converted_bytes.take(old_bytes.size(), remaining);
    remaining -= old_bytes.size();
    const bool changed = upper ? text::to_upper_copy(old_bytes, to, encoding)
                               : text::to_lower_copy(old_bytes, to, encoding);
    if (!changed) {
      converted_bytes.give_back(old_bytes.size());
      continue;
    }
    // Letters change into letters of the same length, so the counts stay.
    out[i] = Piece{converted_bytes.chunk(), to, pieces[i]->counts};
  }
}

// Every piece converted, runs of them by threads of their own; std::bad_alloc when there is no
// room for the result.
std::vector<Converted> convert_pieces(const std::vector<const Piece*>& pieces, std::size_t size,
                                      bool upper, text::Encoding encoding) {
  std::vector<Converted> converted(pieces.size());
  const std::size_t count = memory::jobs_for(size);
  // Run k takes the pieces that start in the k-th count-th of the bytes.
  std::vector<std::size_t> firsts(count + 1, pieces.size());
  firsts[0] = 0;
  std::size_t offset = 0;
  std::size_t run = 1;
  for (std::size_t i = 0; i < pieces.size() && run < count; ++i) {
    while (run < count && offset >= run * (size / count)) {
      firsts[run++] = i;
    }
    offset += pieces[i]->counts.bytes;
  }
  std::vector<std::exception_ptr> errors(count);
  const auto convert = [&](std::size_t k) noexcept {
    try {
      const std::size_t first = firsts[k];
      const std::size_t last = std::max(first, firsts[k + 1]);
      convert_run(std::span(pieces).subspan(first, last - first),
                  std::span(converted).subspan(first, last - first), upper, encoding);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  memory::run_in_parallel(count, convert);
  for (const std::exception_ptr& error : errors) {
    if (error) {
      std::rethrow_exception(error);
    }
  }
  return converted;
}

}  // namespace

std::optional<Change> Document::State::convert_case(bool upper) {
  const std::size_t size = detail::sum_of(root).bytes;
  std::vector<const Piece*> pieces;
  collect_pieces(root.get(), pieces);
  const std::vector<Converted> converted = convert_pieces(pieces, size, upper, encoding);

  std::size_t offset = 0;
  std::size_t first_changed = size;
  std::size_t changed_end = 0;
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string_view old_bytes = pieces[i]->view();
    if (converted[i]) {
      beyond_ascii = beyond_ascii || detail::beyond_ascii(*converted[i], encoding);
      const std::string_view new_bytes = converted[i]->view();
      if (first_changed == size) {
        first_changed = offset + first_difference(new_bytes, old_bytes);
      }
      changed_end = offset + old_bytes.size() - last_difference_from_end(new_bytes, old_bytes);
    }
    offset += old_bytes.size();
  }
  if (first_changed == size) {
    return std::nullopt;
  }
  // map_pieces walks the pieces in text order, as collect_pieces did.
  std::size_t next = 0;
  detail::Tree result = detail::map_pieces(root, [&](const Piece&, Piece& to) {
    const Converted& piece = converted[next++];
    if (piece) {
      to = *piece;
    }
    return piece.has_value();
  });
  record(std::move(result), first_changed, size - changed_end, Step::kNew);
  edited_beyond_ascii = edited_beyond_ascii || beyond_ascii;
  return Change{first_changed, changed_end - first_changed, changed_end - first_changed};
}

std::optional<Change> Document::to_upper() {
  return state_->convert_case(true);
}

std::optional<Change> Document::to_lower() {
  return state_->convert_case(false);
}

}  // namespace filemap::document
