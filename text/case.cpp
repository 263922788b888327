#include <algorithm>
#include <cstring>

#include "text/codec.h"
#include "text/detail/byte_forms.h"
#include "text/detail/case_conversion.h"

namespace filemap::text {

namespace {

unsigned char* data_of(std::string& s) {
  return reinterpret_cast<unsigned char*>(s.data());
}

void convert_bytes(std::string& bytes, Encoding encoding, Case to) {
  if (encoding == Encoding::kWindows1251) {
    windows1251::convert_case(data_of(bytes), bytes.size(), to);
  } else {
    (void)utf8::convert_case(data_of(bytes), bytes.size(), to, Encoding::kUtf8);
  }
}

bool is_continuation(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// The copy runs a cache-sized slice at a time, so the kernel and the comparison find the bytes
// still in cache and the text's memory is read and written once.
// after_other: the other case first, then c.
bool convert_copy(std::string_view from, char* to, Encoding encoding, Case c,
                  bool after_other = false) {
  constexpr std::size_t kSlice = std::size_t{32} << 10;
  bool changed = false;
  for (std::size_t at = 0; at < from.size();) {
    std::size_t n = std::min(kSlice, from.size() - at);
    if (encoding == Encoding::kUtf8) {
      // A slice must not cut a UTF-8 sequence, which the kernel would leave as it is: it ends
      // before a continuation byte's sequence (at most three bytes back; further back, no valid
      // sequence reaches across).
      for (int back = 0; back < 3 && at + n < from.size() && is_continuation(from[at + n]);
           ++back) {
        --n;
      }
    }
    auto* const out = reinterpret_cast<unsigned char*>(to + at);
    std::memcpy(out, from.data() + at, n);
    if (encoding == Encoding::kWindows1251) {
      // Its letters are pairs both ways: c after the other case is c.
      windows1251::convert_case(out, n, c);
      changed = changed || std::memcmp(out, from.data() + at, n) != 0;
    } else if (after_other) {
      changed = utf8::convert_case_after_other(out, n, c) || changed;
    } else {
      changed = utf8::convert_case(out, n, c, Encoding::kUtf8) || changed;
    }
    at += n;
  }
  return changed;
}

}  // namespace

void to_upper(std::string& bytes, Encoding encoding) {
  convert_bytes(bytes, encoding, Case::kUpper);
}

void to_lower(std::string& bytes, Encoding encoding) {
  convert_bytes(bytes, encoding, Case::kLower);
}

bool to_upper_text(std::string& utf8, Encoding encoding) {
  return utf8::convert_case(data_of(utf8), utf8.size(), Case::kUpper, encoding);
}

bool to_lower_text(std::string& utf8, Encoding encoding) {
  return utf8::convert_case(data_of(utf8), utf8.size(), Case::kLower, encoding);
}

bool to_upper_copy(std::string_view from, char* to, Encoding encoding) {
  return convert_copy(from, to, encoding, Case::kUpper);
}

bool to_lower_copy(std::string_view from, char* to, Encoding encoding) {
  return convert_copy(from, to, encoding, Case::kLower);
}

bool to_lower_after_upper_copy(std::string_view from, char* to, Encoding encoding) {
  return convert_copy(from, to, encoding, Case::kLower, true);
}

bool to_upper_after_lower_copy(std::string_view from, char* to, Encoding encoding) {
  return convert_copy(from, to, encoding, Case::kUpper, true);
}

}  // namespace filemap::text
