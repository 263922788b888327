/*
 * Turns UTF-8 text into windows-1251 bytes through the shared loop, with the SSSE3 block step
 * where the processor has it and ASCII block copies otherwise.
 */
#include "text/detail/windows1251.h"
#include "text/detail/windows1251_loops.h"
#if FILEMAP_TEXT_SSSE3
#include "text/detail/windows1251_ssse3.h"
#endif

namespace filemap::text::windows1251 {

namespace {

const unsigned char* copy_ascii(const unsigned char* p, unsigned char*& out) {
  unsigned char* const end = copy_ascii_block(p, out);
  if (end == nullptr) {
    // out stays put, since the loop then encodes these characters one by one from there.
    return nullptr;
  }
  out = end;
  return p + kBlockSize;
}

}  // namespace

std::string encode_portable(std::string_view text) {
  return encode_loop(text, copy_ascii);
}

std::string encode(std::string_view text) {
#if FILEMAP_TEXT_SSSE3
  if (has_ssse3()) {
    return encode_ssse3(text);
  }
#endif
  return encode_portable(text);
}

}  // namespace filemap::text::windows1251
