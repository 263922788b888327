#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "document/detail/state.h"

namespace filemap::document {

namespace {

using detail::Chunk;
using detail::kMaxPiece;

// When more comes than was expected, storage grows by at least this much at a time.
constexpr std::size_t kGrowth = std::size_t{16} << 20;

}  // namespace

// Bytes are cut into pieces as soon as a piece's worth follows the last cut, while they are
// still in cache; what follows the last cut may end inside a character and waits for more.
struct Loader::State {
  text::Encoding encoding = text::Encoding::kUtf8;
  // Deciding, the bytes are cut and counted as UTF-8: such cuts suit windows-1251 too, and its
  // counts differ only in characters, which finish puts right.
  bool deciding = false;
  bool valid_utf8 = true;
  std::shared_ptr<Chunk> chunk;
  std::size_t filled = 0;  // bytes of the chunk written and committed
  std::size_t cut = 0;     // bytes of the chunk already in pieces
  std::size_t offered = 0;
  std::vector<detail::Piece> pieces;

  void cut_full_pieces() {
    while (filled - cut > kMaxPiece) {
      const std::string_view rest(chunk->data() + cut, filled - cut);
      const std::size_t length = detail::piece_length(rest, encoding);
      const std::string_view piece = rest.substr(0, length);
      check(piece);
      pieces.push_back({chunk, rest.data(), detail::count(piece, encoding)});
      cut += length;
    }
  }

  void check(std::string_view bytes) {
    if (deciding && valid_utf8) {
      valid_utf8 = text::is_utf8(bytes);
    }
  }

  void reserve(std::size_t expected_size) {
    if (expected_size > 0) {
      chunk = std::make_shared<Chunk>(expected_size);
      pieces.reserve(expected_size / kMaxPiece + 2);
    }
  }
};

Loader::Loader(text::Encoding encoding, std::size_t expected_size)
    : state_(std::make_unique<State>()) {
  state_->encoding = encoding;
  state_->reserve(expected_size);
}

Loader::Loader(std::size_t expected_size) : state_(std::make_unique<State>()) {
  state_->deciding = true;
  state_->reserve(expected_size);
}

Loader::Loader(Loader&&) noexcept = default;
Loader& Loader::operator=(Loader&&) noexcept = default;
Loader::~Loader() = default;

std::span<char> Loader::next_block(std::size_t max) {
  State& state = *state_;
  if (max == 0) {
    return {};
  }
  const std::size_t room = state.chunk ? state.chunk->capacity() - state.filled : 0;
  if (room == 0) {
    // The uncut tail (less than a piece) moves to the new chunk so no piece spans two.
    const std::size_t tail = state.filled - state.cut;
    const std::size_t capacity = std::max({kGrowth, tail + max, state.filled});
    auto grown = std::make_shared<Chunk>(capacity);
    if (tail > 0) {
      std::memcpy(grown->data(), state.chunk->data() + state.cut, tail);
    }
    state.chunk = std::move(grown);
    state.filled = tail;
    state.cut = 0;
  }
  state.offered = std::min(max, state.chunk->capacity() - state.filled);
  return {state.chunk->data() + state.filled, state.offered};
}

void Loader::commit(std::size_t written) {
  State& state = *state_;
  if (written > state.offered) {
    throw std::invalid_argument("document: committed more than the block offered");
  }
  state.filled += written;
  state.offered = 0;
  state.cut_full_pieces();
}

void Loader::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::span<char> block = next_block(bytes.size());
    std::memcpy(block.data(), bytes.data(), block.size());
    commit(block.size());
    bytes.remove_prefix(block.size());
  }
}

Document Loader::finish() {
  State& state = *state_;
  if (state.filled > state.cut) {
    state.check({state.chunk->data() + state.cut, state.filled - state.cut});
    detail::cut_into_pieces(state.chunk, state.chunk->data() + state.cut, state.filled - state.cut,
                            state.encoding, state.pieces);
    state.cut = state.filled;
  }
  if (state.deciding && !state.valid_utf8) {
    state.encoding = text::Encoding::kWindows1251;
    for (detail::Piece& piece : state.pieces) {
      piece.counts.chars = piece.counts.bytes;
    }
  }
  auto document = std::make_unique<Document::State>(state.encoding);
  document->root = detail::build(std::move(state.pieces), document->priorities);
  state.pieces.clear();
  return Document(std::move(document));
}

}  // namespace filemap::document
