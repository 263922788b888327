/*
 * Checks what is left of inserted text in a memo of each encoding. Every row goes through
 * filter_insertion and can_hold, and for windows-1251 on through encode and decode_as, so that the
 * filter, the query and the saved bytes agree on which characters fit.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::text {
namespace {

struct Insertion {
  const char* name;
  std::string text;
  std::string kept;  // in a windows-1251 memo
};

// Byte 0x98 stands for U+0098, so that control is kept, while U+0081 has no byte: 0x81 is the
// letter Ѓ.
const Insertion kInsertions[] = {
    {"ASCII", "Hello, world\r\n", "Hello, world\r\n"},
    {"Cyrillic", "Привет, Ёжик", "Привет, Ёжик"},
    {"punctuation of the code page", "€ ‚ „ … † ‡ ‰ ‹ ‘ ’ “ ” • – — ™ › № « » § © ® ° ± µ ¶ ·",
     "€ ‚ „ … † ‡ ‰ ‹ ‘ ’ “ ” • – — ™ › № « » § © ® ° ± µ ¶ ·"},
    {"controls U+0080-U+009F are not all held", "\xC2\x98\xC2\x81", "\xC2\x98?"},
    {"CJK", "中文", "??"},
    {"emoji", "😀👍", "??"},
    {"mixed", "Привет 中 мир 😀!", "Привет ? мир ?!"},
    {"Latin-1 letters", "café naïve", "caf? na?ve"},
    {"Greek", "αβγ", "???"},
    {"after a long ASCII run", std::string(40, 'x') + "中" + std::string(3, 'y'),
     std::string(40, 'x') + "?yyy"},
};

TEST(FilterInsertion, Windows1251MemoGetsAQuestionMarkPerCharacterItCannotHold) {
  for (const Insertion& i : kInsertions) {
    const std::string kept = filter_insertion(i.text, Encoding::kWindows1251);
    EXPECT_EQ(kept, i.kept) << i.name;
    // can_hold must say yes exactly when the filter would change nothing.
    EXPECT_EQ(can_hold(i.text, Encoding::kWindows1251), i.text == i.kept) << i.name;
    EXPECT_TRUE(can_hold(kept, Encoding::kWindows1251)) << i.name;
    // What the memo holds is saved without loss.
    const std::string bytes = encode(kept, Encoding::kWindows1251);
    EXPECT_EQ(decode_as(bytes, Encoding::kWindows1251), kept) << i.name;
  }
}

TEST(FilterInsertion, Utf8MemoKeepsEverything) {
  for (const Insertion& i : kInsertions) {
    EXPECT_EQ(filter_insertion(i.text, Encoding::kUtf8), i.text) << i.name;
    EXPECT_TRUE(can_hold(i.text, Encoding::kUtf8)) << i.name;
  }
}

// GTK inserts only valid UTF-8; should anything else come, no byte of it is kept.
TEST(FilterInsertion, InvalidBytesBecomeQuestionMarksInWindows1251) {
  // FF, the lead D0 with no continuation after it, and the stray 80 give one mark each; z is kept,
  // not swallowed by D0.
  EXPECT_EQ(filter_insertion("a\xFF\xD0z\x80", Encoding::kWindows1251), "a??z?");
}

}  // namespace
}  // namespace filemap::text
