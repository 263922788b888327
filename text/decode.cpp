/*
 * Turns file bytes into UTF-8 text: valid UTF-8 stays as it stands, and anything else is expanded
 * as windows-1251. The decode forms pick the encoding with one validity check and leave the
 * expansion to decode_as. A caller holding pieces of known encoding sums decoded_length, reserves
 * once and appends each piece.
 */
#include <new>
#include <utility>

#include "memory/huge_pages.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"
#include "text/detail/utf8.h"
#include "text/detail/windows1251.h"

namespace filemap::text {

bool is_utf8(std::string_view bytes) {
  return utf8::is_valid(bytes);
}

Decoded decode(std::string_view bytes, std::size_t max_length) {
  const Encoding encoding = utf8::is_valid(bytes) ? Encoding::kUtf8 : Encoding::kWindows1251;
  return {decode_as(bytes, encoding, max_length), encoding};
}

Decoded decode(std::string&& bytes, std::size_t max_length) {
  if (!utf8::is_valid(bytes)) {
    Decoded decoded{decode_as(bytes, Encoding::kWindows1251, max_length), Encoding::kWindows1251};
    // Swapping with a temporary releases the capacity, which clear() need not do; it must follow
    // decode_as, which still reads these bytes.
    std::string().swap(bytes);
    return decoded;
  }
  // Checked before the move, so a throw leaves the caller's string intact.
  if (bytes.size() > max_length) {
    throw std::bad_alloc();
  }
  return {std::move(bytes), Encoding::kUtf8};
}

std::size_t decoded_length(std::string_view bytes, Encoding encoding) {
  return encoding == Encoding::kUtf8 ? bytes.size() : windows1251::decoded_length(bytes);
}

void append_decoded(std::string& utf8, std::string_view bytes, Encoding encoding) {
  if (encoding == Encoding::kUtf8) {
    utf8.append(bytes);
  } else {
    windows1251::append_decoded(utf8, bytes);
  }
}

void reserve_decoded(std::string& utf8, std::size_t length) {
  memory::reserve_in_huge_pages(utf8, length);
}

std::string decode_as(std::string_view bytes, Encoding encoding, std::size_t max_length) {
  if (encoding == Encoding::kUtf8) {
    if (bytes.size() > max_length) {
      throw std::bad_alloc();
    }
    return memory::copy_in_huge_pages(bytes);
  }
  // A windows-1251 character takes at most three bytes of UTF-8. When even that fits, counting
  // the exact length first is skipped: room reserved but never written costs address space only.
  const bool fits_at_most = bytes.size() <= max_length / 3;
  // Dividing the limit rather than multiplying the size keeps 3 * size from overflowing. With
  // max_length 10, three bytes reserve 9 uncounted, while four are counted exactly.
  const std::size_t room = fits_at_most ? 3 * bytes.size() : windows1251::decoded_length(bytes);
  if (room > max_length) {
    throw std::bad_alloc();
  }
  std::string text;
  memory::reserve_in_huge_pages(text, room);
  windows1251::append_decoded(text, bytes);
  return text;
}

}  // namespace filemap::text
