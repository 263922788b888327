// Pieces: runs of whole characters in owned storage, each with its own counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "document/detail/casing.h"
#include "text/codec.h"

namespace filemap::document::detail {

// Small enough to scan whole inside a lookup, big enough that 1 GiB is 16384 pieces.
inline constexpr std::size_t kMaxPiece = std::size_t{64} << 10;

// Bytes pieces point into. Written only past what pieces already cover, so a piece kept by the
// history never sees its bytes change.
class Chunk {
 public:
  // Throws std::bad_alloc.
  explicit Chunk(std::size_t capacity);
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
  ~Chunk();
  [[nodiscard]] char* data() const { return bytes_; }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

 private:
  char* bytes_ = nullptr;
  std::size_t capacity_;
  std::size_t mapped_ = 0;  // a big chunk's own mapping, given back whole; 0 when from malloc
};

struct Counts {
  std::size_t bytes = 0;
  std::size_t chars = 0;
  std::size_t breaks = 0;

  Counts& operator+=(const Counts& other) {
    bytes += other.bytes;
    chars += other.chars;
    breaks += other.breaks;
    return *this;
  }
  friend Counts operator+(Counts a, const Counts& b) { return a += b; }
  friend Counts operator-(const Counts& a, const Counts& b) {
    return {a.bytes - b.bytes, a.chars - b.chars, a.breaks - b.breaks};
  }
};

// A piece never ends between CR and LF, so its breaks are its own: a CR at its end is a break.
// Its text is its stored bytes read through its casing; CR, LF, lead and continuation bytes and
// ASCII or not are the same either way, so code that looks only at those reads the stored bytes.
struct Piece {
  std::shared_ptr<const Chunk> chunk;
  const char* data = nullptr;
  Counts counts;
  Casing casing = Casing::kStored;

  // The stored bytes, before the casing.
  [[nodiscard]] std::string_view view() const { return {data, counts.bytes}; }
};

// The piece's text from byte `from` to byte `to` (either may cut a character), written to `out`.
void read_part(const Piece& piece, std::size_t from, std::size_t to, char* out,
               text::Encoding encoding);

// The counts of at most kMaxPiece bytes of whole characters; a CR last counts as a break.
[[nodiscard]] Counts count(std::string_view bytes, text::Encoding encoding);

// The counts of a piece's first `length` bytes, `length` a boundary within it.
[[nodiscard]] Counts count_prefix(const Piece& piece, std::size_t length, text::Encoding encoding);

// The byte offset of character `index` (< the piece's chars) within the piece.
[[nodiscard]] std::size_t byte_of_char_in(const Piece& piece, std::size_t index,
                                          text::Encoding encoding);

// The offset just past the piece's `ordinal`-th line break (1-based, at most its breaks).
[[nodiscard]] std::size_t end_of_break_in(const Piece& piece, std::size_t ordinal);

// Whether offset `at` inside `bytes` (0 < at < size) starts a character.
[[nodiscard]] bool starts_character(std::string_view bytes, std::size_t at,
                                    text::Encoding encoding);

// Whether the piece holds a byte above 0x7F.
[[nodiscard]] bool beyond_ascii(const Piece& piece, text::Encoding encoding);

// Cuts [data, data + size) of `chunk`, whole characters, into pieces of at most kMaxPiece bytes.
void cut_into_pieces(const std::shared_ptr<const Chunk>& chunk, const char* data, std::size_t size,
                     text::Encoding encoding, std::vector<Piece>& out);

// The longest prefix of at most kMaxPiece bytes of `bytes` (longer than that) that ends on a
// character boundary.
[[nodiscard]] std::size_t piece_length(std::string_view bytes, text::Encoding encoding);

}  // namespace filemap::document::detail
