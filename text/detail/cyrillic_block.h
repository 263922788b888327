// Sixteen bytes of ASCII and two-byte Cyrillic (U+0400-U+045F: leads 0xD0 and 0xD1), the bulk
// of Russian UTF-8 text, taken apart at once.
#pragma once

#include <cstddef>

#include "text/detail/block.h"

namespace filemap::text::utf8 {

struct CyrillicBlock {
  Block bytes;
  Block leads;     // 0xD0 and 0xD1
  Block after_d0;  // continuations of a 0xD0 lead
  Block after_d1;
  Block d0;  // 0xD0 leads whose continuation is in the block
  Block d1;
  Block next;  // lane i holds byte i+1 of the block
  // 16, or 15 when the last byte is a lead: the next block starts there.
  std::size_t whole;
};

// False when the block holds anything else, an invalid sequence included. With
// windows1251_only also when it holds U+0400, U+040D, U+0450 or U+045D, which the code page
// lacks. (Filled in place rather than returned, so that it stays in registers.)
inline bool take_cyrillic_block(const unsigned char* p, bool windows1251_only, CyrillicBlock& c) {
  const Block b = load_block(p);
  const Block zero{};
  const Block lead0 = mask(b == 0xD0);
  const Block lead1 = mask(b == 0xD1);
  const Block continuation = mask((b & 0xC0) == 0x80);
  const Block ascii = mask(b < 0x80);
  const Block after_d0 = shift_in(zero, lead0);
  const Block after_d1 = shift_in(zero, lead1);
  Block wrong = ~(ascii | continuation | lead0 | lead1) | (continuation ^ (after_d0 | after_d1)) |
                (after_d1 & mask(b >= 0xA0));
  if (windows1251_only) {
    wrong |= (after_d0 & (mask(b == 0x80) | mask(b == 0x8D))) |
             (after_d1 & (mask(b == 0x90) | mask(b == 0x9D)));
  }
  if (any(wrong)) {
    return false;
  }
  const Block continued = shift_out(continuation);
  const bool cut = p[kBlockSize - 1] == 0xD0 || p[kBlockSize - 1] == 0xD1;
  c = {b,
       lead0 | lead1,
       after_d0,
       after_d1,
       lead0 & continued,
       lead1 & continued,
       shift_out(b),
       cut ? kBlockSize - 1 : kBlockSize};
  return true;
}

}  // namespace filemap::text::utf8
