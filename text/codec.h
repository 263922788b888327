// The text boundary's interface: a file's 8-bit bytes decoded into the memo's UTF-8 text and
// encoded back, what the memo keeps of an insertion, and the case buttons' conversion. No GTK
// here. Nothing depends on the process locale.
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

// Whether the bytes are UTF-8 as GLib judges it (so GTK takes them): the memo's text is UTF-8
// when they are, windows-1251 otherwise.
[[nodiscard]] bool is_utf8(std::string_view bytes);

// For a text kept in pieces (each of whole characters, in a known encoding): the length its
// UTF-8 takes, and that UTF-8 appended to `utf8`. kUtf8 bytes must be valid UTF-8.
[[nodiscard]] std::size_t decoded_length(std::string_view bytes, Encoding encoding);
void append_decoded(std::string& utf8, std::string_view bytes, Encoding encoding);
// Room for `length` bytes of decoded text, taken so that a long text's memory is quick to fill.
void reserve_decoded(std::string& utf8, std::size_t length);

// The memo's text back to the file's bytes; encode(decode(b)) == b for bytes without a zero.
// Characters windows-1251 cannot hold never reach here (see filter_insertion); if they do, each
// becomes '?'.
[[nodiscard]] std::string encode(std::string_view utf8, Encoding encoding);

// What the memo stores of an insertion (valid UTF-8, as GTK inserts only that): each character
// the encoding cannot hold becomes '?'. can_hold tells, without copying, whether none is there.
[[nodiscard]] std::string filter_insertion(std::string_view utf8, Encoding encoding);
[[nodiscard]] bool can_hold(std::string_view utf8, Encoding encoding);

// The case buttons' conversion of the file's bytes, written from `from` into `to` (from.size()
// bytes, not overlapping): one pass that a caller keeping its text in pieces can run per piece
// straight into new storage. True when `to` differs from `from`.
[[nodiscard]] bool to_upper_copy(std::string_view from, char* to, Encoding encoding);
[[nodiscard]] bool to_lower_copy(std::string_view from, char* to, Encoding encoding);
// Two conversions in one pass: the same as to_upper_copy then to_lower_copy of its result (or the
// other way round), which is not always the last alone (Greek final sigma: upper gives capital
// sigma, whose lower is the other sigma).
[[nodiscard]] bool to_lower_after_upper_copy(std::string_view from, char* to, Encoding encoding);
[[nodiscard]] bool to_upper_after_lower_copy(std::string_view from, char* to, Encoding encoding);

}  // namespace filemap::text
