// Positions: characters, lines and bytes converted into each other, and reading out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/document/model.h"

namespace filemap::document {
namespace {

using text::Encoding;

// Checks a Document's conversions between bytes, characters and lines, and its ways of reading
// ranges, against offsets worked out by hand or a plain string kept in step. Documents are built
// with from_bytes, and some are then edited so that lookups must cross the places where text was
// inserted. The end of the text is a valid position for the conversions, while offsets beyond it
// throw, except that is_char_boundary answers false.
TEST(DocumentLookup, LinesEndAtCrlfLoneCrAndLoneLf) {
  // Lines: "a", "bж", "c", "", "d"; the CR of the CRLF completes nothing before its LF.
  const std::string text = "a\r\nbж\rc\n\nd";
  const Document document = Document::from_bytes(Encoding::kUtf8, text);
  EXPECT_EQ(document.line_count(), 5u);
  const std::size_t starts[] = {0, 3, 7, 9, 10};
  for (std::size_t line = 0; line < std::size(starts); ++line) {
    EXPECT_EQ(document.byte_of_line_start(line), starts[line]) << line;
  }
  EXPECT_THROW((void)document.byte_of_line_start(5), std::out_of_range);
  const std::size_t lines_of[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4, 4};
  for (std::size_t byte = 0; byte <= text.size(); ++byte) {
    EXPECT_EQ(document.line_of_byte(byte), lines_of[byte]) << byte;
  }
  EXPECT_FALSE(document.is_char_boundary(2));
  EXPECT_FALSE(document.is_char_boundary(5));
  EXPECT_TRUE(document.is_char_boundary(6));
  EXPECT_FALSE(document.is_char_boundary(text.size() + 1));
}

// The insert at 4, the end of the text, goes first so that the one at 2 does not shift it. Both
// land right after a CR, giving "a\rxb\rc\r\nd": each CR followed by a letter still ends its line,
// and the CRLF counts once.
TEST(DocumentLookup, ALoneCrAtAPiecesEndEndsItsLine) {
  Document document = Document::from_bytes(Encoding::kWindows1251, "a\rb\r");
  (void)document.insert(4, "c\r\nd");
  (void)document.insert(2, "x");
  // Lines: "a", "xb", "c", "d".
  const std::size_t starts[] = {0, 2, 5, 8};
  // Asserted, not just expected, because the loop asks for the start of each of these lines.
  ASSERT_EQ(document.line_count(), std::size(starts));
  for (std::size_t line = 0; line < std::size(starts); ++line) {
    EXPECT_EQ(document.byte_of_line_start(line), starts[line]) << line;
  }
}

TEST(DocumentLookup, CharactersAndBytesInBothEncodings) {
  const std::string text = "aж€😀b";  // characters start at bytes 0, 1, 3, 6, 10
  const Document utf8 = Document::from_bytes(Encoding::kUtf8, text);
  EXPECT_EQ(utf8.size_chars(), 5u);
  // The last entry is the end of the text: character index 5 maps to byte 11 and back, while index
  // 6 throws.
  const std::size_t starts[] = {0, 1, 3, 6, 10, 11};
  for (std::size_t c = 0; c < std::size(starts); ++c) {
    EXPECT_EQ(utf8.byte_of_char(c), starts[c]) << c;
    EXPECT_EQ(utf8.char_of_byte(starts[c]), c) << c;
  }
  EXPECT_EQ(utf8.char_of_byte(2), 2u) << "inside ж: characters starting before it";
  EXPECT_THROW((void)utf8.byte_of_char(6), std::out_of_range);
  EXPECT_THROW((void)utf8.char_of_byte(12), std::out_of_range);

  // The same 11 bytes read as windows-1251 are 11 characters, so byte and character offsets
  // coincide, and offset 7, inside the emoji in UTF-8, is a boundary.
  const Document bytes = Document::from_bytes(Encoding::kWindows1251, text);
  EXPECT_EQ(bytes.size_chars(), text.size());
  EXPECT_EQ(bytes.byte_of_char(7), 7u);
  EXPECT_TRUE(bytes.is_char_boundary(7));
}

TEST(DocumentLookup, ReadsAnyRangeAcrossPieces) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) {
    text += std::to_string(i) + (i % 3 == 0 ? " ёж\r\n" : " ");
  }
  Document document = Document::from_bytes(Encoding::kUtf8, text);
  // Characters here take one or two bytes, so character 70000 starts between bytes 70000 and
  // 140000, and the range from 1 to 200000 below runs across the insertion.
  const std::size_t typed_at = document.byte_of_char(70000);
  (void)document.insert(typed_at, "Ω");
  text.insert(typed_at, "Ω");
  for (const auto& [begin, end] : {std::pair<std::size_t, std::size_t>{0, 0},
                                   {65530, 65550},
                                   {1, 200000},
                                   {text.size() - 5, text.size()},
                                   {0, text.size()}}) {
    EXPECT_EQ(document.text(begin, end), text.substr(begin, end - begin)) << begin;
    std::string out(end - begin, '\0');
    // The caller supplies a buffer of end - begin bytes. text, read and the joined output of
    // for_each_piece must agree, also for the empty range.
    document.read(begin, end, out.data());
    EXPECT_EQ(out, text.substr(begin, end - begin)) << begin;
    std::string pieces;
    document.for_each_piece(begin, end, [&](std::string_view piece) { pieces += piece; });
    EXPECT_EQ(pieces, out) << begin;
  }
  EXPECT_THROW((void)document.text(5, 4), std::out_of_range);
  EXPECT_THROW((void)document.text(0, text.size() + 1), std::out_of_range);
}

}  // namespace
}  // namespace filemap::document
