/*
 * Writes stored text out through a casing, leaving the stored bytes as they are. A range that may
 * cut UTF-8 characters is handled as a cut head, a whole middle and a cut tail, and stored offsets
 * serve as output offsets because conversion keeps lengths.
 */
#include "document/detail/casing.h"

#include <algorithm>
#include <cstring>

#include "document/detail/piece.h"

namespace filemap::document::detail {

namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

void read_through(Casing casing, std::string_view from, char* to, text::Encoding encoding) {
  switch (casing) {
    case Casing::kStored:
      std::memcpy(to, from.data(), from.size());
      return;
    case Casing::kUpper:
      (void)text::to_upper_copy(from, to, encoding);
      return;
    case Casing::kLower:
      (void)text::to_lower_copy(from, to, encoding);
      return;
    case Casing::kLowerAfterUpper:
      (void)text::to_lower_after_upper_copy(from, to, encoding);
      return;
    case Casing::kUpperAfterLower:
      (void)text::to_upper_after_lower_copy(from, to, encoding);
      return;
  }
}

void read_part(const Piece& piece, std::size_t from, std::size_t to, char* out,
               text::Encoding encoding) {
  const std::string_view stored = piece.view();
  if (piece.casing == Casing::kStored) {
    std::memcpy(out, stored.data() + from, to - from);
    return;
  }
  // One byte is one character here, so no cut can split one.
  if (encoding != text::Encoding::kUtf8) {
    read_through(piece.casing, stored.substr(from, to - from), out, encoding);
    return;
  }
  // The kernels convert whole characters: one cut at either end is converted whole aside.
  const auto* const p = reinterpret_cast<const unsigned char*>(stored.data());
  const auto cut_character = [&](std::size_t lead, std::size_t begin, std::size_t end) {
    std::size_t next = lead + 1;
    while (next < stored.size() && is_continuation(p[next])) {
      ++next;
    }
    // A UTF-8 character has at most four bytes.
    char whole[4];
    read_through(piece.casing, stored.substr(lead, next - lead), whole, encoding);
    // With two-byte characters at 1 and 3, reading [2, 4) copies the second byte of the first to
    // out[0], then the first byte of the next to out[1].
    std::memcpy(out + (begin - from), whole + (begin - lead), std::min(end, next) - begin);
    return next;
  };
  std::size_t middle = from;
  if (from < to && is_continuation(p[from])) {
    std::size_t lead = from;
    while (lead > 0 && is_continuation(p[lead])) {
      --lead;
    }
    middle = cut_character(lead, from, to);
    // The range ended inside this same character; going on could make tail - middle wrap around.
    if (middle >= to) {
      return;
    }
  }
  std::size_t tail = to;
  // At the stored end nothing is cut, and p[to] would lie outside the piece.
  if (to < stored.size() && is_continuation(p[to])) {
    while (tail > middle && is_continuation(p[tail])) {
      --tail;
    }
  }
  read_through(piece.casing, stored.substr(middle, tail - middle), out + (middle - from), encoding);
  if (tail < to) {
    (void)cut_character(tail, tail, to);
  }
}

}  // namespace filemap::document::detail
