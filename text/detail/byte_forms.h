// The forms the public functions are defined by, on the file's bytes rather than the memo's
// text: tests and benchmarks check and time the public functions against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/codec.h"

namespace filemap::text {

// decode with the encoding given: for kUtf8 the bytes must be valid UTF-8.
[[nodiscard]] std::string decode_as(std::string_view bytes, Encoding encoding,
                                    std::size_t max_length = SIZE_MAX);

// Case conversion of the bytes themselves, in place, length unchanged. Empty text is left alone.
void to_upper(std::string& bytes, Encoding encoding);
void to_lower(std::string& bytes, Encoding encoding);

}  // namespace filemap::text
