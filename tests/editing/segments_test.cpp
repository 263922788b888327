// The large view's segments and its map between the document's bytes and the text drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/segments.h"

namespace filemap::editing {
namespace {

using document::Document;
using text::Encoding;

// Every segment from the start, walking forward.
std::vector<Segment> walk(const Document& document) {
  // Byte 0 has a segment even in an empty document, the empty [0, 0), so segments.back() is valid
  // from the first turn of the loop.
  std::vector<Segment> segments{segment_at(document, 0)};
  while (const auto next = segment_after(document, segments.back())) {
    segments.push_back(*next);
  }
  return segments;
}

// The same list built from the other end: it starts at the segment that holds the document's size,
// steps back until segment_before gives nothing, and is turned round at the end. The result can so
// be compared directly with walk(), which shows that both directions find the same cuts.
std::vector<Segment> walk_back(const Document& document) {
  std::vector<Segment> segments{segment_at(document, document.size_bytes())};
  while (const auto before = segment_before(document, segments.back())) {
    segments.push_back(*before);
  }
  return {segments.rbegin(), segments.rend()};
}

struct Lines {
  const char* name;
  std::string bytes;
  // The end leaves out the break's own bytes, so after a CRLF the next begin is two further on,
  // and after a lone CR or LF one.
  std::vector<std::pair<std::size_t, std::size_t>> expected;  // each line's [begin, end)
};

TEST(Segments, ShortLinesAreOneSegmentEachWhateverEndsThem) {
  // A break at the very end leaves an empty last line, such as {8, 8} after the second CRLF. In
  // "\r\r\n\n" the first CR ends a line alone, since another CR follows it; the second pairs with
  // the LF at byte 2, and the LF at byte 3 ends a third empty line.
  const std::vector<Lines> cases = {
      {"empty", "", {{0, 0}}},
      {"lf", "ab\ncd", {{0, 2}, {3, 5}}},
      {"crlf", "ab\r\ncd\r\n", {{0, 2}, {4, 6}, {8, 8}}},
      {"lone cr", "a\rb", {{0, 1}, {2, 3}}},
      {"cr then lf lines", "\r\r\n\n", {{0, 0}, {1, 1}, {3, 3}, {4, 4}}},
  };
  for (const Lines& lines : cases) {
    const Document document = Document::from_bytes(Encoding::kUtf8, lines.bytes);
    const std::vector<Segment> segments = walk(document);
    // Stops here on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(segments.size(), lines.expected.size()) << lines.name;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].begin, lines.expected[i].first) << lines.name << " line " << i;
      EXPECT_EQ(segments[i].end, lines.expected[i].second) << lines.name << " line " << i;
      EXPECT_TRUE(segments[i].ends_line) << lines.name;
    }
    EXPECT_EQ(walk_back(document), segments) << lines.name;
  }
}

// Byte 2 is the CR, which is also the end of "ab", so it is found in the first line. Byte 4 is the
// first byte after the CRLF, and byte 6, the document's end, still belongs to "cd".
TEST(Segments, ACaretAtALineEndBelongsToTheLineBeforeTheBreak) {
  const Document document = Document::from_bytes(Encoding::kUtf8, "ab\r\ncd");
  EXPECT_EQ(segment_at(document, 2).begin, 0U);
  EXPECT_EQ(segment_at(document, 4).begin, 4U);
  EXPECT_EQ(segment_at(document, 6).begin, 4U);
}

struct LongLine {
  const char* name;
  Encoding encoding;
  std::string unit;  // repeated to make one line of about 50 KiB
};

TEST(Segments, LongLinesAreCutAtASpaceOrACharacterAndFoundFromAnyByte) {
  const std::vector<LongLine> cases = {
      {"words", Encoding::kUtf8, "word "},
      {"no space", Encoding::kUtf8, "x"},
      {"cyrillic utf-8, no space", Encoding::kUtf8, "\xD0\xB6"},
      {"three-byte characters", Encoding::kUtf8, "\xE2\x82\xAC"},
      {"windows-1251 words", Encoding::kWindows1251, "\xEF\xF0\xE8\xE2\xE5\xF2 "},
  };
  for (const LongLine& line : cases) {
    std::string bytes = "first\r\n";
    // Whole units are added, so the line ends between characters, at or a little past 50'000
    // bytes.
    while (bytes.size() < 50'000) {
      bytes += line.unit;
    }
    const std::size_t line_end = bytes.size();
    bytes += "\r\nlast";
    const Document document = Document::from_bytes(line.encoding, bytes);
    const std::vector<Segment> segments = walk(document);
    // Also makes the fixed indexes below valid: segments[1] and the last but one.
    ASSERT_GT(segments.size(), 10U) << line.name;
    EXPECT_EQ(walk_back(document), segments) << line.name;
    // The long line's segments cover it exactly, each small, each cut between characters.
    EXPECT_EQ(segments[1].begin, 7U) << line.name;
    // Leaves out the short lines "first" and "last", so i runs over the long line's pieces only.
    for (std::size_t i = 1; i + 1 < segments.size(); ++i) {
      const Segment& segment = segments[i];
      EXPECT_LE(segment.end - segment.begin, kSegmentStride + kCutLookBack) << line.name;
      EXPECT_TRUE(document.is_char_boundary(segment.end)) << line.name;
      // A cut falls just after a space, which stays with the earlier segment. The line's last
      // piece is ended by the break and not by a cut, so it is exempt.
      if (line.unit.back() == ' ' && !segment.ends_line) {
        EXPECT_EQ(bytes[segment.end - 1], ' ') << line.name << " segment " << i;
      }
      EXPECT_EQ(segment.ends_line, i + 2 == segments.size()) << line.name;
    }
    EXPECT_EQ(segments[segments.size() - 2].end, line_end) << line.name;
    // From any byte, the same segment as the walk found: every byte near a cut, a few between.
    for (const Segment& segment : segments) {
      for (std::size_t at = segment.begin; at <= segment.end;
           at += (at - segment.begin < 8 || segment.end - at < kCutLookBack + 8) ? 1 : 97) {
        // Where a line is cut, one segment's end is the next one's begin, and that byte is found
        // in the next. Only at a line's end does the end belong to the segment itself.
        if (document.is_char_boundary(at) && (at < segment.end || segment.ends_line)) {
          ASSERT_EQ(segment_at(document, at), segment) << line.name << " byte " << at;
        }
      }
    }
  }
}

struct Shown {
  const char* name;
  Encoding encoding;
  std::string bytes;
  std::string utf8;
  // One entry for each byte and one more for the end. A byte inside a character has its
  // character's entry, as in {0, 0, 2, 3} for "жz".
  std::vector<std::uint32_t> display_of_byte;
};

TEST(DisplayText, ShowsEveryByteAndMapsBothWaysExactly) {
  // A control byte is drawn as a three-byte picture, so the entries after it move on by 3: for 01
  // 78 7F they are 0, 3, 4 and the end 7. In windows-1251 a letter of one byte may take two in the
  // text drawn, hence 0, 2, 5, 6.
  const std::vector<Shown> cases = {
      {"ascii and tab", Encoding::kUtf8, "a\tb", "a\tb", {0, 1, 2, 3}},
      {"control bytes as pictures",
       Encoding::kUtf8,
       std::string("\x01x\x7F", 3),
       "\xE2\x90\x81x\xE2\x90\xA1",
       {0, 3, 4, 7}},
      {"escape", Encoding::kUtf8, std::string("\x1B", 1), "\xE2\x90\x9B", {0, 3}},
      {"utf-8 cyrillic", Encoding::kUtf8, "\xD0\xB6z", "\xD0\xB6z", {0, 0, 2, 3}},
      {"windows-1251", Encoding::kWindows1251, "\xE6\x01z", "\xD0\xB6\xE2\x90\x81z", {0, 2, 5, 6}},
  };
  for (const Shown& shown : cases) {
    const Document document = Document::from_bytes(shown.encoding, shown.bytes);
    const DisplayText text = display_text(document, segment_at(document, 0));
    EXPECT_EQ(text.utf8, shown.utf8) << shown.name;
    EXPECT_EQ(text.display_of_byte, shown.display_of_byte) << shown.name;
    for (std::size_t byte = 0; byte <= shown.bytes.size(); ++byte) {
      // A byte inside a character shares its index with the character's first byte, so only
      // boundaries can map back to themselves.
      if (document.is_char_boundary(byte)) {
        EXPECT_EQ(text.byte_of_display(text.display_of_byte[byte]), byte) << shown.name;
      }
    }
  }
}

// A pre-edit of two characters ("ü", 3 bytes) laid in before "ж" of "aжz": the bytes after it
// are drawn after it, and every index of it maps back to the caret's byte.
TEST(DisplayText, APreeditIsDrawnInTheTextButMapsToTheCaret) {
  const Document document = Document::from_bytes(Encoding::kUtf8, "a\xD0\xB6z");
  // Byte 1 is before "ж"; byte 4 is the end of the text, with nothing after it to move.
  for (const std::size_t at : {std::size_t{1}, std::size_t{4}}) {
    DisplayText text = display_text(document, segment_at(document, 0));
    lay_in_preedit(text, at, "\xC3\xBCx");
    SCOPED_TRACE(at);
    if (at == 1) {
      EXPECT_EQ(text.utf8, "a\xC3\xBCx\xD0\xB6z");
      // The caret's byte keeps index 1, where the pre-edit begins, although "ж" itself is now
      // drawn at 4. Byte 2, inside "ж", keeps 1 as well; "z" moves from 3 to 6 and the end from 4
      // to 7.
      EXPECT_EQ(text.display_of_byte, (std::vector<std::uint32_t>{0, 1, 1, 6, 7}));
    } else {
      EXPECT_EQ(text.utf8, "a\xD0\xB6z\xC3\xBCx");
      // The end's entry stays at 4, the start of the pre-edit, though the text drawn is now 7
      // bytes long.
      EXPECT_EQ(text.display_of_byte, (std::vector<std::uint32_t>{0, 1, 1, 3, 4}));
    }
    for (std::size_t index = text.display_of_byte[at]; index < text.display_of_byte[at] + 3;
         ++index) {
      EXPECT_EQ(text.byte_of_display(index), at) << index;
    }
    EXPECT_EQ(text.byte_of_display(0), 0U);
  }
}

}  // namespace
}  // namespace filemap::editing
