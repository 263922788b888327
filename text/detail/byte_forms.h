// The whole-text forms the public functions are defined by and checked against: decoding a whole
// file, converting the case of its bytes or of its whole decoded text. Tests, benchmarks and the
// fuzz target use them; the program keeps its text in pieces and uses the public functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/codec.h"

namespace filemap::text {

struct Decoded {
  std::string utf8;
  Encoding encoding;
};

// A whole file's bytes as the memo's text: UTF-8 as it stands when they are valid UTF-8 as GLib
// judges it, windows-1251 otherwise. The bytes hold no zero byte (map and read stops there).
// Throws std::bad_alloc, before allocating, when the text would be longer than max_length.
[[nodiscard]] Decoded decode(std::string_view bytes, std::size_t max_length = SIZE_MAX);
// The same, taking the bytes: UTF-8 bytes become the text without a copy, and windows-1251
// bytes are freed before it returns.
[[nodiscard]] Decoded decode(std::string&& bytes, std::size_t max_length = SIZE_MAX);

// decode with the encoding given: for kUtf8 the bytes must be valid UTF-8.
[[nodiscard]] std::string decode_as(std::string_view bytes, Encoding encoding,
                                    std::size_t max_length = SIZE_MAX);

// Case conversion of the bytes themselves, in place, length unchanged. Empty text is left alone.
void to_upper(std::string& bytes, Encoding encoding);
void to_lower(std::string& bytes, Encoding encoding);

// The case buttons' conversion done on a whole decoded text, in one pass: the same as
// decode_as(to_upper(encode(utf8, encoding)), encoding), and so in place, length unchanged. True
// when the text changed.
[[nodiscard]] bool to_upper_text(std::string& utf8, Encoding encoding);
[[nodiscard]] bool to_lower_text(std::string& utf8, Encoding encoding);

}  // namespace filemap::text
