#include <array>

#include "text/detail/case_conversion.h"
#include "text/detail/windows1251_ssse3.h"

namespace filemap::text::windows1251 {

namespace {

// The scattered pairs all lie in 0x80-0xBF, looked up in the table sixteen bytes at a time.
// Text either has such bytes every few blocks or none at all: deciding once for four blocks
// keeps the branch predictable.
template <Case kTo>
[[gnu::target("ssse3")]] void convert(unsigned char* p, std::size_t n,
                                      const std::array<unsigned char, 256>& table) {
  auto convert_with_middle_row = [&table](Block b) {
    const Block middle = middle_row(b);
    return (convert_outside_middle_row<kTo>(b) & ~middle) |
           (middle & look_up_middle_row(table.data() + 0x80, b));
  };
  constexpr std::size_t kGroup = 4 * kBlockSize;
  std::size_t i = 0;
  for (; n - i >= kGroup; i += kGroup) {
    Block blocks[4];
    Block middle{};
    for (std::size_t k = 0; k < 4; ++k) {
      blocks[k] = load_block(p + i + k * kBlockSize);
      middle |= middle_row(blocks[k]);
    }
    const bool scattered = any(middle);
    for (std::size_t k = 0; k < 4; ++k) {
      store_block(p + i + k * kBlockSize, scattered ? convert_with_middle_row(blocks[k])
                                                    : convert_outside_middle_row<kTo>(blocks[k]));
    }
  }
  for (; n - i >= kBlockSize; i += kBlockSize) {
    store_block(p + i, convert_with_middle_row(load_block(p + i)));
  }
  for (; i < n; ++i) {
    p[i] = table[p[i]];
  }
}

}  // namespace

void convert_case_ssse3(unsigned char* bytes, std::size_t n, Case to) {
  if (to == Case::kUpper) {
    convert<Case::kUpper>(bytes, n, kUpper);
  } else {
    convert<Case::kLower>(bytes, n, kLower);
  }
}

}  // namespace filemap::text::windows1251
