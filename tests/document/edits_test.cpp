// Edits where a line break or a character could be torn, history grouping, and case conversion
// that keeps the old bytes instead of copying them.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/document/model.h"

namespace filemap::document {
namespace {

using text::Encoding;

// Collects where the runs of the whole document start in memory, in text order. The tests compare
// these addresses and do not read through them: equal lists mean the document shows the same
// buffers again, which a comparison of text alone could not tell from an equal copy. Lengths are
// not recorded.
std::vector<const char*> piece_addresses(const Document& document) {
  std::vector<const char*> addresses;
  document.for_each_piece(0, document.size_bytes(),
                          [&](std::string_view piece) { addresses.push_back(piece.data()); });
  return addresses;
}

std::string whole(const Document& document) {
  return document.text(0, document.size_bytes());
}

// `begin` and `end` are byte offsets into `text`, and `bytes` replaces what lies between them.
// `change` holds the start, the bytes removed and the bytes inserted that `replace` must report,
// which can be wider than the range asked for.
struct JoiningEdit {
  const char* name;
  std::string text;
  std::size_t begin;
  std::size_t end;
  std::string bytes;
  std::string result;
  std::size_t lines;
  Change change;
};

// A break that changes its nature belongs to the change. Putting LF at 2 in "a\rb" reports {1, 1,
// 2}: the CR at 1 counts as removed and comes back as CR LF. The range grows just on the side that
// joins: in "\r\r" with LF put between, the second CR stays out, and "z\n" after a CR joins
// nothing, so {2, 1, 2} is the plain edit. Lines are breaks plus one, with CR LF counted once.
const JoiningEdit kJoiningEdits[] = {
    {"LF after a CR", "a\rb", 2, 2, "\n", "a\r\nb", 2, {1, 1, 2}},
    {"CR before an LF", "a\nb", 1, 1, "\r", "a\r\nb", 2, {1, 1, 2}},
    {"LF after a CR at the end", "a\r", 2, 2, "\n", "a\r\n", 2, {1, 1, 2}},
    {"CR before an LF at the start", "\n", 0, 0, "\r", "\r\n", 2, {0, 1, 2}},
    {"LF between two CRs", "\r\r", 1, 1, "\n", "\r\n\r", 3, {0, 1, 2}},
    {"erasing what parts a CR from an LF", "\rX\n", 1, 2, "", "\r\n", 2, {0, 3, 2}},
    {"replacing it with a CR", "\rX\n", 1, 2, "\r", "\r\r\n", 3, {1, 2, 2}},
    {"text ending in LF after a CR", "x\ry", 2, 3, "z\n", "x\rz\n", 3, {2, 1, 2}},
    {"both ends at once", "\rX\n", 1, 2, "\nY\r", "\r\nY\r\n", 3, {0, 3, 5}},
};

TEST(DocumentEdits, CrAndLfThatMeetBecomeOneBreak) {
  for (const JoiningEdit& edit : kJoiningEdits) {
    for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
      Document document = Document::from_bytes(encoding, edit.text);
      EXPECT_EQ(document.replace(edit.begin, edit.end, edit.bytes), edit.change) << edit.name;
      EXPECT_EQ(whole(document), edit.result) << edit.name;
      EXPECT_EQ(document.line_count(), edit.lines) << edit.name;
      EXPECT_EQ(testing::mismatch(document, edit.result), "") << edit.name;
      // Undo has to part the joined break again, so the check goes back to the original text and
      // its line structure, not just to the bytes typed.
      const std::optional<Change> undone = document.undo();
      ASSERT_TRUE(undone) << edit.name;
      EXPECT_TRUE(testing::covers(*undone, edit.result, edit.text)) << edit.name;
      EXPECT_EQ(testing::mismatch(document, edit.text), "") << edit.name;
    }
  }
}

// The offsets follow the byte list below: 2 lies between CR and LF, 4 between the two bytes of ж,
// and 6 inside the three of €. The two lone-byte cases insert at good boundaries, 0 and 3, so
// there it is the inserted bytes that are refused. CR LF may not be split in windows-1251 either.
TEST(DocumentEdits, RefusesToTearACharacterAndChangesNothing) {
  struct Refused {
    const char* name;
    Encoding encoding;
    std::size_t begin;
    std::size_t end;
    std::string bytes;
  };
  const std::string text = "a\r\nж€";  // bytes: a CR LF D0 B6 E2 82 AC
  const Refused refused[] = {
      {"insert inside CRLF", Encoding::kUtf8, 2, 2, "x"},
      {"erase from inside CRLF", Encoding::kUtf8, 2, 4, ""},
      {"erase to inside a sequence", Encoding::kUtf8, 0, 4, ""},
      {"insert inside a three-byte sequence", Encoding::kUtf8, 6, 6, "x"},
      {"insert a lone lead byte", Encoding::kUtf8, 0, 0, "\xD0"},
      {"insert a lone continuation byte", Encoding::kUtf8, 3, 3, "\x80"},
      {"windows-1251 inside CRLF", Encoding::kWindows1251, 2, 2, "x"},
  };
  for (const Refused& r : refused) {
    Document document = Document::from_bytes(r.encoding, text);
    EXPECT_THROW((void)document.replace(r.begin, r.end, r.bytes), std::invalid_argument) << r.name;
    EXPECT_EQ(whole(document), text) << r.name;
    // A refused edit must leave no step behind, or a later undo would take back something that
    // never happened.
    EXPECT_FALSE(document.can_undo()) << r.name;
  }
  Document document = Document::from_bytes(Encoding::kUtf8, text);
  // Offsets past the end or in reverse order raise a different exception from a torn character. In
  // `erase(3, 2)` the 2 also lies inside CR LF, yet the reversed range is what gets reported.
  EXPECT_THROW((void)document.insert(text.size() + 1, "x"), std::out_of_range);
  EXPECT_THROW((void)document.erase(3, 2), std::out_of_range);
  // Windows-1251 holds any byte: inside what would be a UTF-8 sequence is a boundary there.
  Document bytes = Document::from_bytes(Encoding::kWindows1251, text);
  (void)bytes.insert(4, "\xD0");
  EXPECT_EQ(whole(bytes), "a\r\n\xD0\xD0\xB6€");
}

TEST(DocumentEdits, EmptyDocument) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    Document document(encoding);
    EXPECT_EQ(document.size_bytes(), 0u);
    EXPECT_EQ(document.size_chars(), 0u);
    EXPECT_EQ(document.line_count(), 1u);
    EXPECT_EQ(document.byte_of_line_start(0), 0u);
    EXPECT_EQ(document.byte_of_char(0), 0u);
    EXPECT_TRUE(document.is_char_boundary(0));
    EXPECT_EQ(document.text(0, 0), "");
    // An erase of nothing returns a zero change at its position and records no step, as the
    // `can_undo` check below confirms.
    EXPECT_EQ(document.erase(0, 0), (Change{0, 0, 0}));
    EXPECT_FALSE(document.to_upper());
    EXPECT_FALSE(document.can_undo());
    EXPECT_FALSE(document.undo());
    EXPECT_FALSE(document.redo());
    EXPECT_EQ(document.insert(0, "x"), (Change{0, 0, 1}));
    EXPECT_EQ(document.erase(0, 1), (Change{0, 1, 0}));
    EXPECT_EQ(testing::mismatch(document, ""), "");
    EXPECT_EQ(document.undo(), (Change{0, 0, 1}));
    EXPECT_EQ(whole(document), "x");
  }
}

TEST(DocumentHistory, MergedTypingIsOneStepAndANewEditDropsTheRedo) {
  Document document = Document::from_bytes(Encoding::kUtf8, "ab");
  (void)document.insert(1, "x");
  (void)document.insert(2, "y", Step::kMergeWithPrevious);
  (void)document.insert(3, "ж", Step::kMergeWithPrevious);
  (void)document.insert(0, "-");
  EXPECT_EQ(whole(document), "-axyжb");
  EXPECT_EQ(document.undo(), (Change{0, 1, 0}));
  // The three merged inserts went in at bytes 1, 2 and 3, and ж takes two bytes, so the step
  // removes four bytes from 1. The "-" typed without merging was a step of its own and had to be
  // undone first.
  EXPECT_EQ(document.undo(), (Change{1, 4, 0}));
  EXPECT_EQ(whole(document), "ab");
  EXPECT_FALSE(document.can_undo());
  EXPECT_EQ(document.redo(), (Change{1, 0, 4}));
  EXPECT_EQ(whole(document), "axyжb");
  // A merge asked for right after an undo starts a step of its own.
  (void)document.undo();
  (void)document.insert(2, "z", Step::kMergeWithPrevious);
  // The insert of "z" drops the undone "xyж" step even though it asked to merge. One undo then
  // returns to "ab" with nothing left, so it joined no earlier step.
  EXPECT_FALSE(document.can_redo());
  EXPECT_EQ(whole(document), "abz");
  (void)document.undo();
  EXPECT_EQ(whole(document), "ab");
  EXPECT_FALSE(document.can_undo());
}

TEST(DocumentHistory, ClearHistoryKeepsTheText) {
  Document document = Document::from_bytes(Encoding::kUtf8, "ab");
  (void)document.insert(2, "c");
  (void)document.undo();
  (void)document.insert(0, "d");
  document.clear_history();
  EXPECT_FALSE(document.can_undo());
  EXPECT_FALSE(document.can_redo());
  EXPECT_EQ(whole(document), "dab");
}

TEST(DocumentEdits, TypingAtTheEnd) {
  Document document = Document::from_bytes(Encoding::kUtf8, "start ");
  std::string expected = "start ";
  // The first insert asks to merge when there is no earlier step, and so starts one. Of the 2000
  // characters 667 are the two-byte ж, which makes 2667 bytes in the single step undone below,
  // starting at 6, after "start ".
  for (int i = 0; i < 2000; ++i) {
    const std::string c = i % 3 == 0 ? "ж" : "k";
    (void)document.insert(document.size_bytes(), c, Step::kMergeWithPrevious);
    expected += c;
  }
  EXPECT_EQ(testing::mismatch(document, expected), "");
  EXPECT_EQ(document.undo(), (Change{6, expected.size() - 6, 0}));
}

// Three pieces of which only the middle one has letters.
std::string letters_between_digits(Encoding encoding) {
  // The middle must fill exactly 64 KiB, since the test looks for the runs at 64 and 128 KiB. The
  // UTF-8 phrase is 16 bytes and fits 4096 times; the windows-1251 one is 7 bytes, fits 9362 times
  // and leaves 2 bytes, filled with dots, which have no case.
  const std::size_t piece = std::size_t{64} << 10;
  const std::string letters =
      encoding == Encoding::kUtf8 ? std::string("Жук и ёж. ") : std::string("\xC6\xF3\xEA \xB8. ");
  std::string middle;
  while (middle.size() + letters.size() <= piece) {
    middle += letters;
  }
  middle.append(piece - middle.size(), '.');
  return std::string(piece, '7') + middle + std::string(piece, '9');
}

TEST(DocumentCase, UndoRestoresTheOldPiecesAndOnlyChangedPiecesAreNew) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    const std::string original = letters_between_digits(encoding);
    Document document = Document::from_bytes(encoding, original);
    const std::vector<const char*> before = piece_addresses(document);
    // Pieces that lie next to each other in one buffer are reported as one run, so the three
    // loaded pieces give a single address.
    ASSERT_EQ(before.size(), 1u) << "a loaded text goes out in one run";

    std::string upper = original;
    text::to_upper(upper, encoding);
    const std::optional<Change> change = document.to_upper();
    ASSERT_TRUE(change);
    EXPECT_TRUE(testing::covers(*change, original, upper));
    EXPECT_GE(change->begin, std::size_t{64} << 10);
    EXPECT_EQ(testing::mismatch(document, upper), "");
    const std::vector<const char*> converted = piece_addresses(document);
    // Once the middle is read from elsewhere, the runs can no longer be joined. The digits on both
    // sides must still point into the loaded buffer, at offsets 0 and 128 KiB.
    ASSERT_EQ(converted.size(), 3u);
    EXPECT_EQ(converted[0], before[0]);
    EXPECT_NE(converted[1], before[0] + (std::size_t{64} << 10));
    EXPECT_EQ(converted[2], before[0] + (std::size_t{128} << 10));

    EXPECT_FALSE(document.to_upper()) << "already upper: no step";
    // Undo can report the very same change because a conversion keeps the byte length, so the
    // removed and inserted counts are equal and swapping them alters nothing.
    EXPECT_EQ(document.undo(), change);
    EXPECT_EQ(whole(document), original);
    EXPECT_EQ(piece_addresses(document), before);
    EXPECT_FALSE(document.can_undo());
    EXPECT_EQ(document.redo(), change);
    EXPECT_EQ(whole(document), upper);
  }
}

// A text of megabytes with letters only near its ends: the change runs from the first letter
// changed to the last, and undo gives back the very same pieces.
TEST(DocumentCase, ALongTextConvertedInRunsIsOneExactStep) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    const std::string word = encoding == Encoding::kUtf8 ? "Жук z" : "\xC6\xF3\xEA z";
    std::string original(3 * kMiB, '5');
    const std::size_t first = kMiB / 2;
    const std::size_t last = 2 * kMiB + kMiB / 2;
    original.replace(first, word.size(), word);
    original.replace(last, word.size(), word);
    Document document = Document::from_bytes(encoding, original);
    const std::vector<const char*> before = piece_addresses(document);

    // Both directions start from the same original, because each pass ends with an undo. Without
    // it the second pass would convert text already in upper case.
    for (const bool upper : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "upper " << upper);
      std::string expected = original;
      upper ? text::to_upper(expected, encoding) : text::to_lower(expected, encoding);
      const std::optional<Change> change = upper ? document.to_upper() : document.to_lower();
      ASSERT_TRUE(change);
      // The expected range is the bytes left after cutting the common prefix and the common
      // suffix, so it may start inside a character. Lowering UTF-8 Ж turns D0 96 into D0 B6, and
      // the change starts at `first + 1`. Raising starts at `first + 2`, since Ж is already upper
      // and у is the first letter to change.
      const auto begin = static_cast<std::size_t>(
          std::mismatch(original.begin(), original.end(), expected.begin()).first -
          original.begin());
      const auto end =
          original.size() -
          static_cast<std::size_t>(
              std::mismatch(original.rbegin(), original.rend(), expected.rbegin()).first -
              original.rbegin());
      EXPECT_EQ(*change, (Change{begin, end - begin, end - begin}));
      EXPECT_LT(begin, kMiB);
      EXPECT_GT(end, 2 * kMiB);
      // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of text.
      EXPECT_TRUE(whole(document) == expected);
      EXPECT_EQ(document.line_count(), 1u);
      EXPECT_EQ(document.size_chars(), Document::from_bytes(encoding, expected).size_chars());
      EXPECT_EQ(document.undo(), change);
      EXPECT_EQ(piece_addresses(document), before);
      EXPECT_TRUE(whole(document) == original);
    }
  }
}

TEST(DocumentCase, NothingToConvertLeavesTheDocumentAlone) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    Document document = Document::from_bytes(encoding, "123 -- \r\n 456");
    const std::vector<const char*> before = piece_addresses(document);
    EXPECT_FALSE(document.to_upper());
    EXPECT_FALSE(document.to_lower());
    EXPECT_FALSE(document.can_undo());
    // Besides recording no step, a conversion that finds no letters must leave the document
    // reading from its old buffers.
    EXPECT_EQ(piece_addresses(document), before);
  }
}

TEST(DocumentSnapshot, KeepsTheTextAsItWasWhileTheDocumentGoesOn) {
  Document document = Document::from_bytes(text::Encoding::kWindows1251, "abc\r\ndef");
  (void)document.insert(0, "x");
  // The snapshot is taken after "x" went in, so it must hold that edit but neither the erase nor
  // the conversion that follow.
  const Document snapshot = document.snapshot();
  (void)document.erase(0, 3);
  (void)document.to_upper();
  EXPECT_EQ(snapshot.text(0, snapshot.size_bytes()), "xabc\r\ndef");
  EXPECT_EQ(snapshot.encoding(), text::Encoding::kWindows1251);
  EXPECT_EQ(snapshot.line_count(), 2U);
  // The document had a step to undo when the snapshot was taken, but the snapshot starts without
  // history.
  EXPECT_FALSE(snapshot.can_undo());
  EXPECT_EQ(document.text(0, document.size_bytes()), "C\r\nDEF");
  ASSERT_TRUE(document.undo());
  // One undo takes back the conversion alone; the erase before it is a separate step and stays
  // done.
  EXPECT_EQ(document.text(0, document.size_bytes()), "c\r\ndef");
}

}  // namespace
}  // namespace filemap::document
