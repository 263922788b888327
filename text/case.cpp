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

}  // namespace filemap::text
