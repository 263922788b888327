#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "document/detail/state.h"

namespace filemap::document {

namespace {

using detail::Chunk;
using detail::kMaxPiece;

// When more comes than was expected, storage grows by at least this much at a time.
constexpr std::size_t kGrowth = std::size_t{16} << 20;

// One thread's stretch of the room. Its first piece starts where the stretch does, which may be
// inside a character, and the bytes after its last cut wait for the next stretch's first piece:
// at the join those seams are cut again, counted and checked, and the rest is kept as it is.
struct Stretch {
  std::size_t begin = 0;
  std::size_t filled = 0;
  std::size_t cut = 0;
  std::vector<detail::Piece> pieces;
  bool valid_utf8 = true;  // of every piece but the first
};

// Anonymous memory past `used` bytes of the chunk goes back to the system; the chunk stays.
void give_back_past(const Chunk& chunk, std::size_t used) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Offsets from the page boundary at or below the chunk's start.
  const std::size_t skew = reinterpret_cast<std::uintptr_t>(chunk.data()) & (page - 1);
  const std::size_t first = (skew + used + page - 1) / page * page;
  const std::size_t last = (skew + chunk.capacity()) / page * page;
  if (first < last) {
    (void)madvise(chunk.data() + (first - skew), last - first, MADV_DONTNEED);  // only advice
  }
}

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
  std::vector<Stretch> stretches;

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

  // Cuts the stretch's written bytes into whole pieces, checking each but its first.
  void cut_stretch(Stretch& stretch) const {
    while (stretch.filled - stretch.cut > kMaxPiece) {
      const std::string_view rest(chunk->data() + stretch.cut, stretch.filled - stretch.cut);
      const std::size_t length = detail::piece_length(rest, encoding);
      const std::string_view piece = rest.substr(0, length);
      if (deciding && stretch.valid_utf8 && !stretch.pieces.empty()) {
        stretch.valid_utf8 = text::is_utf8(piece);
      }
      stretch.pieces.push_back({chunk, rest.data(), detail::count(piece, encoding)});
      stretch.cut += length;
    }
  }

  // Bytes [from, to) of the chunk, whole characters, become pieces after those already there.
  void cut_seam(std::size_t from, std::size_t to) {
    const std::string_view bytes(chunk->data() + from, to - from);
    check(bytes);
    detail::cut_into_pieces(chunk, bytes.data(), bytes.size(), encoding, pieces);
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

std::span<char> Loader::whole_room() {
  State& state = *state_;
  if (!state.chunk || state.filled > 0) {
    return {};
  }
  return {state.chunk->data(), state.chunk->capacity()};
}

void Loader::begin_stretches(std::span<const std::size_t> starts) {
  State& state = *state_;
  const std::size_t room = state.chunk ? state.chunk->capacity() : 0;
  if (!state.chunk || state.filled > 0 || starts.empty() || starts.front() != 0 ||
      !std::is_sorted(starts.begin(), starts.end(), std::less_equal<>()) || starts.back() > room) {
    throw std::invalid_argument("document: stretches must start at 0 and ascend inside the room");
  }
  state.stretches.assign(starts.size(), {});
  for (std::size_t i = 0; i < starts.size(); ++i) {
    Stretch& stretch = state.stretches[i];
    stretch.begin = stretch.filled = stretch.cut = starts[i];
    stretch.pieces.reserve((i + 1 < starts.size() ? starts[i + 1] : room) / kMaxPiece -
                           starts[i] / kMaxPiece + 2);
  }
}

void Loader::stretch_filled(std::size_t stretch, std::size_t end) {
  State& state = *state_;
  Stretch& own = state.stretches.at(stretch);
  const std::size_t limit = stretch + 1 < state.stretches.size()
                                ? state.stretches[stretch + 1].begin
                                : state.chunk->capacity();
  if (end < own.filled || end > limit) {
    throw std::invalid_argument("document: a stretch filled past its room or backwards");
  }
  own.filled = end;
  state.cut_stretch(own);
}

// Each seam, from the last cut of one stretch to the end of the next one's first piece, is cut
// again; the pieces between seams are the stretches' own.
void Loader::join_stretches(std::size_t count) {
  State& state = *state_;
  if (count == 0 || count > state.stretches.size()) {
    throw std::invalid_argument("document: no such stretches");
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (state.stretches[i].filled != state.stretches[i + 1].begin) {
      throw std::invalid_argument("document: a stretch was not filled up to the next one");
    }
  }
  std::size_t pieces = 0;
  for (std::size_t i = 0; i < count; ++i) {
    pieces += state.stretches[i].pieces.size();
  }
  state.pieces.reserve(pieces + 2 * count);
  std::size_t seam = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Stretch& stretch = state.stretches[i];
    if (stretch.pieces.empty()) {
      continue;
    }
    const detail::Piece& first = stretch.pieces.front();
    state.cut_seam(seam,
                   static_cast<std::size_t>(first.data - state.chunk->data()) + first.counts.bytes);
    state.pieces.insert(state.pieces.end(), std::next(stretch.pieces.begin()),
                        stretch.pieces.end());
    if (state.deciding && state.valid_utf8) {
      state.valid_utf8 = stretch.valid_utf8;
    }
    seam = stretch.cut;
  }
  const std::size_t end = state.stretches[count - 1].filled;
  state.cut = seam;
  state.filled = end;
  state.stretches.clear();
  give_back_past(*state.chunk, end);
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
