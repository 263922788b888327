// What a paste from another program stores: the bytes GTK's paste would give, in the text's
// encoding.
#include "editing/pasted.h"

#include <gtest/gtest.h>

#include <string>

namespace filemap::editing {
namespace {

using text::Encoding;

struct Pasted {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a zero byte.
  std::string utf8;
  Encoding encoding;
  std::string stored;
};

// The zero-byte case gives its length, 5, since a bare literal would already end at "ab". In
// windows-1251 the four bytes of the emoji become a single '?'. One invalid byte empties the
// result, the valid "ab" before it included.
const Pasted kPasted[] = {
    {"UTF-8 as it is", "a\xD0\x96\r\nb\xF0\x9F\x98\x80", Encoding::kUtf8,
     "a\xD0\x96\r\nb\xF0\x9F\x98\x80"},
    {"windows-1251 its bytes, the rest '?'", "a\xD0\x96\r\n\xF0\x9F\x98\x80",
     Encoding::kWindows1251, "a\xC6\r\n?"},
    {"up to a zero byte", std::string("ab\0cd", 5), Encoding::kUtf8, "ab"},
    {"nothing of what is not UTF-8", "ab\xFF", Encoding::kUtf8, ""},
    {"nothing of what is not UTF-8, in windows-1251 too", "ab\xC0", Encoding::kWindows1251, ""},
    {"nothing", "", Encoding::kWindows1251, ""},
};

TEST(Pasted, StoresTheBytesGtksPasteGivesInTheTextsEncoding) {
  for (const Pasted& pasted : kPasted) {
    const document::Document document = pasted_document(pasted.utf8, pasted.encoding);
    // Holds for empty results too: they still carry the encoding asked for.
    EXPECT_EQ(document.encoding(), pasted.encoding) << pasted.name;
    EXPECT_EQ(document.text(0, document.size_bytes()), pasted.stored) << pasted.name;
  }
}

}  // namespace
}  // namespace filemap::editing
