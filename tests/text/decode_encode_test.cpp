/*
 * Checks how raw bytes become UTF-8 text and go back. decode picks the encoding itself: valid
 * UTF-8 is taken as it stands, anything else is read as windows-1251, and encode with the encoding
 * it returned must give the first bytes again. Bytes only looked at and a string handed over must
 * lead to the same text, encoding and length limit.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

struct Choice {
  const char* name;
  std::string bytes;
  Encoding encoding;
  std::string text;
};

// One bad byte turns the whole input to windows-1251: in `Ёлка\xFF` the Ё, bytes D0 81, comes out
// as the two characters РЃ, and FF as я. Byte 0x98 has no character in that code page and is
// carried as U+0098, C2 98 in UTF-8, so it survives the way back.
const Choice kChoices[] = {
    {"empty", "", Encoding::kUtf8, ""},
    {"ASCII", "plain text", Encoding::kUtf8, "plain text"},
    {"Cyrillic UTF-8 stays UTF-8", "Ёлка — ёлочка", Encoding::kUtf8, "Ёлка — ёлочка"},
    {"Cyrillic windows-1251", "\xA8\xEB\xEA\xE0 \x97 \xB8", Encoding::kWindows1251, "Ёлка — ё"},
    {"UTF-8 with one bad byte", "Ёлка\xFF", Encoding::kWindows1251, "РЃР»РєР°я"},
    {"lone 0x98", "a\x98z", Encoding::kWindows1251, "a\xC2\x98z"},
    {"only 0x98", "\x98", Encoding::kWindows1251, "\xC2\x98"},
    {"windows-1251 bytes that look like UTF-8", "\xD0\x96", Encoding::kUtf8, "Ж"},
};

TEST(Decode, ChoosesTheEncodingAndKeepsEveryByte) {
  for (const Choice& c : kChoices) {
    const Decoded decoded = decode(c.bytes);
    EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
    EXPECT_EQ(decoded.utf8, c.text) << c.name;
    EXPECT_EQ(decode_as(c.bytes, c.encoding), c.text) << c.name;
    EXPECT_EQ(encode(decoded.utf8, decoded.encoding), c.bytes) << c.name;
    const Decoded taken = decode(std::string(c.bytes));
    EXPECT_EQ(taken.encoding, c.encoding) << c.name;
    EXPECT_EQ(taken.utf8, c.text) << c.name;
  }
}

// Handed over, UTF-8 bytes are the text itself, and windows-1251 bytes are not kept.
TEST(Decode, TakesOverTheBytesItIsGiven) {
  // The hundred letters make the string too long for the buffer inside std::string, so moving it
  // keeps its heap address and the pointers can be compared.
  std::string utf8 = "Ёлка" + std::string(100, 'a');
  const char* const storage = utf8.data();
  const Decoded moved = decode(std::move(utf8));
  EXPECT_EQ(moved.utf8.data(), storage);

  std::string windows1251 = "\xA8\xEB\xEA\xE0" + std::string(100, 'a');
  const Decoded decoded = decode(std::move(windows1251));
  EXPECT_EQ(decoded.utf8, "Ёлка" + std::string(100, 'a'));
  // The moved-from string is read on purpose: that it was emptied is the promise.
  // NOLINTNEXTLINE(bugprone-use-after-move)
  EXPECT_EQ(windows1251.capacity(), std::string().capacity());
}

// Line ends and control bytes are characters like any other: nothing converted or added.
TEST(Decode, LineEndsAndControlBytesPassUnchanged) {
  const std::string ends = "a\r\nb\rc\nd\n\r\r\n\n\re\x01\x1F\x7F";
  // A lone E9 at the end is an unfinished UTF-8 sequence, so the second pass sends the same line
  // ends through windows-1251.
  for (const std::string tail : {"", "\xE9"}) {
    const std::string bytes = ends + tail;
    const Decoded decoded = decode(bytes);
    EXPECT_EQ(decoded.utf8.substr(0, ends.size()), ends);
    EXPECT_EQ(encode(decoded.utf8, decoded.encoding), bytes);
  }
}

struct Limit {
  const char* name;
  std::string bytes;
  std::size_t text_length;
};

// The length is that of the UTF-8 result: `—`, `№` and `™` take three bytes each and `Ж` two, so
// four bytes make 11. The limit is inclusive: 11 passes, 10 throws.
const Limit kLimits[] = {
    {"UTF-8", "ЖЖЖ", 6},
    {"windows-1251, two bytes each", "\xC6\xC6\xC6", 6},
    {"windows-1251, three-byte characters", "\x97\xB9\x99\xC6", 11},
    {"windows-1251, ASCII amid", std::string(40, 'a') + "\xC6" + std::string(40, 'b'), 82},
};

TEST(Decode, RefusesTextLongerThanTheLimit) {
  for (const Limit& l : kLimits) {
    EXPECT_EQ(decode(l.bytes, l.text_length).utf8.size(), l.text_length) << l.name;
    EXPECT_THROW((void)decode(l.bytes, l.text_length - 1), std::bad_alloc) << l.name;
    EXPECT_EQ(decode(std::string(l.bytes), l.text_length).utf8.size(), l.text_length) << l.name;
    std::string taken = l.bytes;
    EXPECT_THROW((void)decode(std::move(taken), l.text_length - 1), std::bad_alloc) << l.name;
  }
  EXPECT_EQ(decode(std::string_view(), 0).utf8, "");
}

TEST(Encode, Utf8IsTheTextAsItStands) {
  const std::string text = "Ёлка 中文 😀 \xEF\xBF\xBE";
  EXPECT_EQ(encode(text, Encoding::kUtf8), text);
}

TEST(Encode, CharactersOutsideWindows1251BecomeOneQuestionMarkEach) {
  // The marks count characters, not bytes: 中, 😀 and é take three, four and two bytes, yet one mark
  // each.
  EXPECT_EQ(encode("ж中😀é€", Encoding::kWindows1251), "\xE6???\x88");
}

}  // namespace
}  // namespace filemap::text
