#include "text/line_breaks.h"

#include "text/detail/block.h"

namespace filemap::text {

namespace {

// Blocks counted before their lanes are summed; a lane gains at most one a block, so it cannot
// overflow, and the group the break lies in is then read byte by byte.
constexpr std::size_t kGroup = 16 * kBlockSize;

bool ends_break(const unsigned char* p, std::size_t i, std::size_t n) {
  return p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n'));
}

}  // namespace

std::size_t end_of_break(std::string_view bytes, std::size_t ordinal) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t seen = 0;
  std::size_t i = 0;
  // A break ends at an LF, or at a CR the next byte is no LF of: the look-ahead reads one byte
  // past the group, so the run's last byte is always left to the byte loop.
  for (; i + kGroup < n; i += kGroup) {
    Block ends{};
    for (std::size_t at = i; at < i + kGroup; at += kBlockSize) {
      const Block b = load_block(p + at);
      const Block next = load_block(p + at + 1);
      ends -= mask(b == '\n') | (mask(b == '\r') & ~mask(next == '\n'));
    }
    const std::size_t in_group = sum_lanes(ends);
    if (seen + in_group >= ordinal) {
      break;
    }
    seen += in_group;
  }
  for (; i < n; ++i) {
    if (ends_break(p, i, n) && ++seen == ordinal) {
      return i + 1;
    }
  }
  return n;
}

}  // namespace filemap::text
