// The boundary between a file's 8-bit bytes and the memo's UTF-8 text, and case conversion over
// those bytes. No GTK here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace filemap::text {

enum class Encoding {
  kUtf8,         // the bytes were valid UTF-8 (pure ASCII included): the text is the bytes
  kWindows1251,  // anything else: each byte is one windows-1251 character
};

struct Decoded {
  std::string utf8;
  Encoding encoding;
};

// For the memo: UTF-8 as it stands when the bytes are valid UTF-8, windows-1251 otherwise.
// Throws std::bad_alloc, before allocating, when the text would be longer than max_length.
[[nodiscard]] Decoded decode(std::string_view bytes, std::size_t max_length = SIZE_MAX);

// The memo's text back to the file's bytes; encode(decode(b)) == b for bytes without a zero.
// Characters windows-1251 cannot hold never reach here (see filter_insertion).
[[nodiscard]] std::string encode(std::string_view utf8, Encoding encoding);

// What the memo stores of an insertion: each character the encoding cannot hold becomes '?'.
[[nodiscard]] std::string filter_insertion(std::string_view utf8, Encoding encoding);

// In place, length unchanged, independent of the process locale. Empty text is left alone.
void to_upper(std::string& bytes, Encoding encoding);
void to_lower(std::string& bytes, Encoding encoding);

}  // namespace filemap::text
