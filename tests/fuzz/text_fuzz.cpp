// The text boundary's promises, checked on whatever bytes the fuzzer makes up. A broken promise
// aborts, which libFuzzer reports with the input that broke it.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "text/codec.h"
#include "text/detail/byte_forms.h"
#include "text/detail/case_conversion.h"
#include "text/detail/windows1251_loops.h"

namespace {

using filemap::text::Encoding;

// Aborts instead of throwing, so that the process ends at the first broken promise and the fuzzer
// keeps the input.
void require(bool kept, const char* promise) {
  if (!kept) {
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
  }
}

// GLib is the independent judge here. Given a length, it also rejects zero bytes, which is why the
// input is cut before its first one.
bool valid_utf8(std::string_view s) {
  return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

// The bytes need not be valid in the encoding given, so the UTF-8 check compares validity before
// and after and doesn't demand it.
void check_case(const std::string& bytes, Encoding encoding) {
  using namespace filemap::text;
  std::string upper = bytes;
  to_upper(upper, encoding);
  std::string lower = bytes;
  to_lower(lower, encoding);
  require(upper.size() == bytes.size() && lower.size() == bytes.size(), "case keeps the length");
  if (encoding == Encoding::kUtf8) {
    require(valid_utf8(upper) == valid_utf8(bytes) && valid_utf8(lower) == valid_utf8(bytes),
            "case keeps UTF-8 valid");
  }
}

// The portable loops, which the public functions skip on a processor with SSSE3.
void check_portable_loops(const std::string& bytes, const std::string& windows1251_text) {
  using namespace filemap::text;
  std::string text;
  windows1251::append_decoded_portable(text, bytes);
  require(text == windows1251_text, "portable decoding agrees");
  require(windows1251::encode_portable(text) == bytes, "portable encoding agrees");
  for (Case to : {Case::kUpper, Case::kLower}) {
    std::string portable = bytes;
    // Both conversions work in place, so each gets its own copy of the bytes.
    windows1251::convert_case_portable(reinterpret_cast<unsigned char*>(portable.data()),
                                       portable.size(), to);
    std::string chosen = bytes;
    windows1251::convert_case(reinterpret_cast<unsigned char*>(chosen.data()), chosen.size(), to);
    require(portable == chosen, "portable case conversion agrees");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace filemap::text;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // What map and read hands over: the text before the first zero byte.
  const std::string bytes(input.substr(0, input.find('\0')));

  const Decoded decoded = decode(bytes);
  require(valid_utf8(decoded.utf8), "decode gives valid UTF-8");
  require((decoded.encoding == Encoding::kUtf8) == valid_utf8(bytes), "UTF-8 exactly when GLib");
  require(encode(decoded.utf8, decoded.encoding) == bytes, "encode(decode(b)) == b");
  // Forced to windows-1251 even where decode chose UTF-8, so that each input tests this table and
  // gives the portable loops their reference.
  const std::string windows1251_text = decode_as(bytes, Encoding::kWindows1251);
  require(encode(windows1251_text, Encoding::kWindows1251) == bytes,
          "any bytes round-trip as windows-1251");
  check_portable_loops(bytes, windows1251_text);
  // An empty text has no smaller limit: its size minus one would wrap round to the largest size_t.
  if (!decoded.utf8.empty()) {
    bool refused = false;
    // The limit counts the bytes of the decoded text, not of the input; one less than the text
    // needs must end in bad_alloc.
    try {
      (void)decode(bytes, decoded.utf8.size() - 1);
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    require(refused, "a text one byte over the limit is refused");
  }

  check_case(bytes, Encoding::kUtf8);
  check_case(bytes, Encoding::kWindows1251);

  // Two roads to one result: converting the decoded text, and converting the bytes and then
  // decoding them. They must meet in whichever encoding decode chose.
  std::string text = decoded.utf8;
  const bool changed = to_upper_text(text, decoded.encoding);
  require(changed == (text != decoded.utf8), "the conversion tells whether it changed the text");
  std::string converted = bytes;
  to_upper(converted, decoded.encoding);
  require(text == decode_as(converted, decoded.encoding), "memo text converts as its bytes do");

  // The raw bytes may be invalid UTF-8, while the decoded text is valid but may have characters
  // that windows-1251 lacks; the filter has to cope with both.
  for (std::string_view inserted : {std::string_view(bytes), std::string_view(decoded.utf8)}) {
    const std::string kept = filter_insertion(inserted, Encoding::kWindows1251);
    require(valid_utf8(kept) && can_hold(kept, Encoding::kWindows1251),
            "the filter keeps only what windows-1251 holds");
    // Holds only if the filter dropped or replaced whatever would not survive encoding, so the
    // comparison is with the filtered text and not with what was inserted.
    require(decode_as(encode(kept, Encoding::kWindows1251), Encoding::kWindows1251) == kept,
            "filtered text encodes without loss");
  }
  return 0;
}
