// Another document's range spliced in: the bytes as a replace would give them, the source's
// pieces shared rather than copied, line breaks that meet at either end made one, one undo step.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "tests/document/model.h"

namespace filemap::document {
namespace {

using text::Encoding;

// Runs replace_with over a table of small splices in both encodings, over a text of more than 1
// MiB spliced into itself, and with arguments it must refuse. Results are compared as bytes
// through whole, or through testing::mismatch, which also checks characters, boundaries and line
// starts against a plain string. Sharing is judged by the addresses of the pieces, and each test
// also looks at what is left to undo.
std::string whole(const Document& document) {
  return document.text(0, document.size_bytes());
}

// A piece is known by where its bytes lie, so one that appears twice in a document counts once in
// the set.
std::set<const char*> piece_addresses(const Document& document) {
  std::set<const char*> addresses;
  document.for_each_piece(0, document.size_bytes(),
                          [&](std::string_view piece) { addresses.insert(piece.data()); });
  return addresses;
}

struct Splice {
  const char* name;
  std::string text;
  std::size_t begin;
  std::size_t end;
  std::string source;
  std::size_t from;
  std::size_t to;
  std::string result;
  // What replace_with must report: the first byte changed, the bytes removed and the bytes
  // inserted, widened where a CR and an LF meet.
  Change change;
};

// In "LF after a CR", "\nc" goes in at 2 but the CR at 1 is taken into the change: 1 byte removed
// and 3 inserted ("\r\nc") from 1, so {1, 1, 3}. "both ends at once" widens on both sides, to {0,
// 3, 5}. A CRLF that comes whole from the source widens nothing.
const Splice kSplices[] = {
    {"into the middle", "abcd", 2, 2, "xyz", 0, 3, "abxyzcd", {2, 0, 3}},
    {"over a range", "abcd", 1, 3, "xyz", 1, 2, "ayd", {1, 2, 1}},
    {"at the end", "ab", 2, 2, "xyz", 1, 3, "abyz", {2, 0, 2}},
    {"an empty range erases", "abcd", 1, 3, "xyz", 1, 1, "ad", {1, 2, 0}},
    {"LF after a CR", "a\rb", 2, 2, "\nc", 0, 2, "a\r\ncb", {1, 1, 3}},
    {"CR before an LF", "a\nb", 1, 1, "c\r", 0, 2, "ac\r\nb", {1, 1, 3}},
    {"a lone LF after a CR", "a\r", 2, 2, "\n", 0, 1, "a\r\n", {1, 1, 2}},
    {"both ends at once", "\rX\n", 1, 2, "\nY\r", 0, 3, "\r\nY\r\n", {0, 3, 5}},
    {"a CRLF of the source whole", "ab", 1, 1, "x\r\ny", 1, 3, "a\r\nb", {1, 0, 2}},
};

TEST(DocumentSplice, GivesTheBytesAReplaceGivesAndUndoesInOneStep) {
  for (const Splice& splice : kSplices) {
    // The table's strings are all ASCII, so both encodings must give the same bytes and the same
    // Change.
    for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
      Document document = Document::from_bytes(encoding, splice.text);
      const Document source = Document::from_bytes(encoding, splice.source);
      EXPECT_EQ(document.replace_with(splice.begin, splice.end, source, splice.from, splice.to),
                splice.change)
          << splice.name;
      EXPECT_EQ(testing::mismatch(document, splice.result), "") << splice.name;
      EXPECT_EQ(whole(source), splice.source) << splice.name;
      ASSERT_TRUE(document.undo()) << splice.name;
      EXPECT_EQ(whole(document), splice.text) << splice.name;
      // A document fresh from from_bytes has no history, so nothing left after one undo proves the
      // splice was a single step.
      EXPECT_FALSE(document.can_undo()) << splice.name;
      ASSERT_TRUE(document.redo()) << splice.name;
      EXPECT_EQ(whole(document), splice.result) << splice.name;
    }
  }
}

// A long source, many pieces: the text shares them all, and a snapshot of the document itself
// spliced into it (a paste of its own copy) gives the same bytes twice.
TEST(DocumentSplice, SharesTheSourcesPiecesAlsoFromItsOwnSnapshot) {
  std::string text;
  for (int i = 0; text.size() < (std::size_t{1} << 20); ++i) {
    // The two-byte letter makes byte and character positions differ, and gives the splice bytes
    // above 0x7F for the edited_beyond_ascii check below.
    text += "line " + std::to_string(i) + " \xD0\xB6\r\n";
  }
  Loader loader(Encoding::kUtf8, text.size());
  loader.append(text);
  Document document = loader.finish();
  const std::set<const char*> before = piece_addresses(document);
  const Document copy = document.snapshot();
  document.replace_with(0, 0, copy, 0, copy.size_bytes());
  EXPECT_EQ(testing::mismatch(document, text + text), "");
  // The text is twice as long, yet the set of addresses is unchanged: the second copy brought no
  // storage of its own.
  EXPECT_EQ(piece_addresses(document), before);
  EXPECT_TRUE(document.edited_beyond_ascii());
  ASSERT_TRUE(document.undo());
  EXPECT_EQ(testing::mismatch(document, text), "");
}

// The document is 6 bytes, with the letter at 1 to 2 and the CRLF at 3 to 4; the source is 4, with
// the letter at 0 to 1 and the CRLF at 2 to 3. Position 2 of the document and 1 of the source tear
// the letter; 4 and 3 tear the CRLF.
TEST(DocumentSplice, RefusesAnotherEncodingATornCharacterAndARangePastTheEnd) {
  Document document = Document::from_bytes(Encoding::kUtf8, "a\xD0\xB6\r\nb");
  const Document other = Document::from_bytes(Encoding::kWindows1251, "xyz");
  const Document source = Document::from_bytes(Encoding::kUtf8, "\xD0\xB6\r\n");
  // The encodings must match even when the range itself, here "x", is plain ASCII.
  EXPECT_THROW(document.replace_with(0, 0, other, 0, 1), std::invalid_argument);
  EXPECT_THROW(document.replace_with(2, 2, source, 0, 2), std::invalid_argument);
  EXPECT_THROW(document.replace_with(0, 0, source, 1, 2), std::invalid_argument);
  EXPECT_THROW(document.replace_with(0, 0, source, 3, 4), std::invalid_argument);
  EXPECT_THROW(document.replace_with(4, 4, source, 0, 2), std::invalid_argument);
  // A range past the end of either document (9 of 6 bytes, 5 of 4) is told apart from a torn one
  // by std::out_of_range.
  EXPECT_THROW(document.replace_with(0, 9, source, 0, 2), std::out_of_range);
  EXPECT_THROW(document.replace_with(0, 0, source, 0, 5), std::out_of_range);
  EXPECT_EQ(whole(document), "a\xD0\xB6\r\nb");
  EXPECT_FALSE(document.can_undo());
  // The document held a letter above 0x7F from the start; only an edit that brings one in sets
  // this, and a refused splice is no edit.
  EXPECT_FALSE(document.edited_beyond_ascii());
}

}  // namespace
}  // namespace filemap::document
