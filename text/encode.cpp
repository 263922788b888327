/*
 * Turns UTF-8 text into bytes of the chosen encoding, and checks or filters text for it. For UTF-8
 * the text is copied or accepted without a look. For windows-1251 the check and the filter share
 * one scan for the first character without a byte; the filter keeps the run before it, writes '?'
 * and scans on.
 */
#include <algorithm>

#include "memory/huge_pages.h"
#include "text/codec.h"
#include "text/detail/block.h"
#include "text/detail/cyrillic_block.h"
#include "text/detail/utf8.h"
#include "text/detail/windows1251.h"

namespace filemap::text {

namespace {

const unsigned char* first_unencodable(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    if (end - p >= static_cast<std::ptrdiff_t>(kBlockSize)) {
      if (!has_high_byte(load_block(p))) {
        p += kBlockSize;
        continue;
      }
      if (utf8::CyrillicBlock cyrillic; utf8::take_cyrillic_block(p, true, cyrillic)) {
        p += cyrillic.whole;
        continue;
      }
    }
    for (const unsigned char* const stop = std::min(end, p + kBlockSize); p < stop;) {
      if (*p < 0x80) {
        ++p;
        continue;
      }
      // encode_character moves p even when it fails, so the start is kept to be returned. It is
      // bounded by end, not stop, so a character across the block's edge is read whole.
      const unsigned char* const character = p;
      if (windows1251::encode_character(p, end) == 0) {
        return character;
      }
    }
  }
  return end;
}

}  // namespace

std::string encode(std::string_view utf8, Encoding encoding) {
  return encoding == Encoding::kUtf8 ? memory::copy_in_huge_pages(utf8) : windows1251::encode(utf8);
}

bool can_hold(std::string_view utf8, Encoding encoding) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = p + utf8.size();
  return encoding == Encoding::kUtf8 || first_unencodable(p, end) == end;
}

std::string filter_insertion(std::string_view utf8, Encoding encoding) {
  if (encoding == Encoding::kUtf8) {
    return memory::copy_in_huge_pages(utf8);
  }
  std::string kept;
  memory::reserve_in_huge_pages(kept, utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = p + utf8.size();
  while (p < end) {
    const unsigned char* const bad = first_unencodable(p, end);
    kept.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(bad - p));
    // Nothing was rejected here; going on would add a stray '?' and read past the end.
    if (bad == end) {
      break;
    }
    p = bad;
    // The result is known to be 0; the call is there to move p past what was rejected, so that
    // each pass advances.
    windows1251::encode_character(p, end);
    kept.push_back('?');
  }
  return kept;
}

}  // namespace filemap::text
