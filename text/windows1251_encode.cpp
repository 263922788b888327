/*
 * Encodes UTF-8 as Windows-1251 through one shared loop, whose block step takes Cyrillic too where
 * the processor has SSSE3, otherwise ASCII alone.
 */
#include "text/windows1251.h"
#include "text/windows1251_loops.h"

namespace filemap::text::windows1251 {

namespace {

const unsigned char* copy_ascii(const unsigned char* p, unsigned char*& out) {
  unsigned char* const end = copy_ascii_block(p, out);
  if (end == nullptr) {
    return nullptr;
  }
  // Moved only on success: after a null, out still marks where the next byte goes.
  out = end;
  return p + kBlockSize;
}

}  // namespace

std::string encode_portable(std::string_view text) {
  return encode_loop(text, copy_ascii);
}

std::string encode(std::string_view text) {
  return has_ssse3() ? encode_ssse3(text) : encode_portable(text);
}

}  // namespace filemap::text::windows1251
