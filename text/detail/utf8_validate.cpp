#include <algorithm>

#include "text/detail/block.h"
#include "text/detail/utf8.h"

namespace filemap::text::utf8 {

bool is_valid(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const unsigned char* const end = p + s.size();
  // Blocks of ASCII and two-byte sequences (Cyrillic, Greek, Latin-1, ...) are checked whole;
  // the lead bytes of one block carry into the next, so the loop never waits on its data.
  Block leads{};
  while (end - p >= static_cast<std::ptrdiff_t>(kBlockSize)) {
    const Block b = load_block(p);
    const Block high = mask(b >= 0x80);
    const Block continuation = mask((b & 0xC0) == 0x80);
    const Block lead = mask((b >= 0xC2) & (b <= 0xDF));
    if (any(high ^ (continuation | lead)) || any(continuation ^ shift_in(leads, lead))) {
      // The scalar path takes at least a block from the last sequence boundary.
      p -= leads[kBlockSize - 1] & 1;
      leads = Block{};
      for (const unsigned char* const stop = std::min(end, p + kBlockSize); p < stop;) {
        const int length = sequence_length(p, end);
        if (length == 0) {
          return false;
        }
        p += length;
      }
      continue;
    }
    leads = lead;
    p += kBlockSize;
  }
  p -= leads[kBlockSize - 1] & 1;
  while (p < end) {
    const int length = sequence_length(p, end);
    if (length == 0) {
      return false;
    }
    p += length;
  }
  return true;
}

}  // namespace filemap::text::utf8
