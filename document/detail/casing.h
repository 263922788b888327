// How a piece reads its stored bytes: as they are, or through the case conversions laid over it.
// A conversion changes no length and keeps every byte's place in its character (lead,
// continuation, CR, LF, ASCII or not), so a piece's counts hold whatever its casing.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/codec.h"

namespace filemap::document::detail {

// Every sequence of the case buttons' conversions reads as one of these. The kernels change a
// character only into one of the same length, and not every pair is a pair both ways (Greek
// final sigma: upper gives capital sigma, whose lower is the other sigma), so lower after upper
// is neither lower nor upper; tests/document/casing_test.cpp checks the table below over every
// byte and every Unicode scalar value.
enum class Casing : std::uint8_t {
  kStored,
  kUpper,
  kLower,
  kLowerAfterUpper,
  kUpperAfterLower,
};

// The casing that reads as one more conversion after `casing`:
//   upper after stored or upper is upper, after anything else upper-after-lower;
//   lower after stored or lower is lower, after anything else lower-after-upper.
[[nodiscard]] constexpr Casing then(Casing casing, bool upper) {
  if (upper) {
    return casing == Casing::kStored || casing == Casing::kUpper ? Casing::kUpper
                                                                 : Casing::kUpperAfterLower;
  }
  return casing == Casing::kStored || casing == Casing::kLower ? Casing::kLower
                                                               : Casing::kLowerAfterUpper;
}

// `from` (whole characters) as it reads through `casing`, written to `to` (from.size() bytes,
// not overlapping).
void read_through(Casing casing, std::string_view from, char* to, text::Encoding encoding);

}  // namespace filemap::document::detail
