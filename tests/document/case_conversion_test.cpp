// The two-step case conversion: the pieces in sight converted at once, the rest on other threads,
// then one undo step with the exact bytes of before, or nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "document/case_conversion.h"
#include "tests/document/model.h"

namespace filemap::document {
namespace {

using text::Encoding;

// A loaded text is cut every 64 KiB where that is a character boundary, as it is here.
constexpr std::size_t kPiece = std::size_t{64} << 10;

std::string whole(const Document& document) {
  return document.text(0, document.size_bytes());
}

// Where the byte at `at` is stored: the same address means the same piece.
const char* address_of(const Document& document, std::size_t at) {
  const char* address = nullptr;
  // The run handed over starts at the byte asked for, so its data() is the address of that byte
  // and not of the piece's start.
  document.for_each_piece(at, at + 1, [&](std::string_view piece) { address = piece.data(); });
  return address;
}

// Pieces that lie next to each other in memory can come as one run, so this lists runs rather than
// pieces. An equal list before and after shows that the text is again read from the same storage,
// which comparing the bytes alone would not.
std::vector<const char*> piece_addresses(const Document& document) {
  std::vector<const char*> addresses;
  document.for_each_piece(0, document.size_bytes(),
                          [&](std::string_view piece) { addresses.push_back(piece.data()); });
  return addresses;
}

// One piece of letters of both cases, or of digits.
std::string piece_of(bool letters, Encoding encoding) {
  if (!letters) {
    // Digits have no case, so a conversion has nothing to change in such a piece.
    return std::string(kPiece, '7');
  }
  const std::string word =
      encoding == Encoding::kUtf8 ? std::string("Жук и ёж. ") : std::string("\xC6\xF3\xEA \xB8. ");
  std::string piece;
  // Adds whole words only, so that no character lies across the piece's end, and fills up with
  // dots. The UTF-8 word has 16 bytes and fits 4096 times with nothing left over; the windows-1251
  // word has 7 and fits 9362 times, which makes 65534 bytes and two dots. Each piece is then
  // exactly kPiece long, and the cuts fall at its multiples.
  while (piece.size() + word.size() <= kPiece) {
    piece += word;
  }
  piece.append(kPiece - piece.size(), '.');
  return piece;
}

// Four pieces; `letters` says which of them hold letters.
std::string text_of(const std::vector<bool>& letters, Encoding encoding) {
  std::string text;
  for (const bool has_letters : letters) {
    text += piece_of(has_letters, encoding);
  }
  return text;
}

std::string converted(std::string text, bool upper, Encoding encoding) {
  // The tests count on a conversion keeping the length in bytes; difference compares the two texts
  // position by position.
  upper ? text::to_upper(text, encoding) : text::to_lower(text, encoding);
  return text;
}

// How `before` became `after`, from the first byte that differs to the last.
std::optional<Change> difference(const std::string& before, const std::string& after) {
  if (before == after) {
    return std::nullopt;
  }
  // The first differing byte can be the second one of a character: lowering a UTF-8 "Ж" turns D0
  // 96 into D0 B6, so a text that starts with it changes from byte 1.
  const auto begin = static_cast<std::size_t>(
      std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
  // Counts the equal bytes at the end and takes them off the size. For "xaby" and "xABy", begin is
  // 1 and one byte is equal at the end, so end is 3 and the change is {1, 2, 2}. As the texts
  // differ somewhere, end is always past begin.
  const auto end =
      before.size() -
      static_cast<std::size_t>(std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first -
                               before.rbegin());
  return Change{begin, end - begin, end - begin};
}

struct Text {
  const char* name;
  // One entry for each kPiece bytes of the text, in order.
  std::vector<bool> letters;
};
const Text kTexts[] = {
    {"letters everywhere", {true, true, true, true}},
    {"letters only in the second piece", {false, true, false, false}},
    {"letters only in the first and last pieces", {true, false, false, true}},
    {"no letters", {false, false, false, false}},
};

// Byte positions as the caller would pass them, which may lie past the end of the text.
struct Range {
  const char* name;
  std::size_t begin;
  std::size_t end;
};
constexpr std::size_t kSize = 4 * kPiece;
// The ranges start and stop inside pieces on purpose. The second runs from 65546 to 131082, so it
// touches the second and third pieces, and both have to be shown converted in full.
const Range kRanges[] = {
    {"at the start", 0, 100},
    {"in the middle, across two pieces", kPiece + 10, 2 * kPiece + 10},
    {"at the end", kSize - 100, kSize},
    {"empty", kPiece + 5, kPiece + 5},
    {"past the end", kSize + 10, kSize + 20},
    {"from the last piece on past the end", kSize - 10, kSize + 1000},
};

// The text with the pieces holding the range's bytes converted, as the constructor shows it.
std::string shown_text(const std::string& original, const Range& range, bool upper,
                       Encoding encoding) {
  // The end is cut to the text first and the begin to that end, so a range wholly past the end
  // becomes empty and shows nothing, while the one from kSize - 10 to kSize + 1000 keeps its last
  // 10 bytes.
  const std::size_t end = std::min(range.end, original.size());
  const std::size_t begin = std::min(range.begin, end);
  if (begin == end) {
    return original;
  }
  // Rounds the begin down and the end up to piece borders: 0 to 100 becomes 0 to 65536.
  const std::size_t first = begin / kPiece * kPiece;
  const std::size_t last = std::min(original.size(), (end + kPiece - 1) / kPiece * kPiece);
  return original.substr(0, first) +
         converted(original.substr(first, last - first), upper, encoding) + original.substr(last);
}

// Runs 96 cases: two encodings, four texts, six ranges and both directions. Each goes through the
// constructor, run, finish, undo and redo, and compares the document with strings converted
// separately.
TEST(CaseConversion, ShowsTheRangeAtOnceAndFinishesAsOneExactStep) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    for (const Text& text : kTexts) {
      const std::string original = text_of(text.letters, encoding);
      for (const Range& range : kRanges) {
        for (const bool upper : {true, false}) {
          SCOPED_TRACE(::testing::Message()
                       << text.name << ", " << range.name << ", upper " << upper << ", encoding "
                       << static_cast<int>(encoding));
          Document document = Document::from_bytes(encoding, original);
          const std::vector<const char*> original_pieces = piece_addresses(document);
          const std::string expected_shown = shown_text(original, range, upper, encoding);
          const std::string expected = converted(original, upper, encoding);

          CaseConversion conversion(document, upper, range.begin, range.end);
          EXPECT_EQ(conversion.shown(), difference(original, expected_shown));
          EXPECT_EQ(testing::mismatch(document, expected_shown), "");
          // The converted pieces are already in the text here, but the undo step comes only with
          // finish.
          EXPECT_FALSE(document.can_undo());
          // The start of the piece that holds the range's first byte. The limit of kSize - 1 keeps
          // the range past the end inside the text: 262143 is rounded down to 196608, the last
          // piece.
          const std::size_t shown_at = std::min(range.begin, kSize - 1) / kPiece * kPiece;
          const char* const shown_piece = address_of(document, shown_at);

          const std::atomic<bool> stop{false};
          ASSERT_TRUE(conversion.run(stop));
          const std::optional<Change> change = conversion.finish();
          EXPECT_EQ(change, difference(original, expected));
          EXPECT_EQ(testing::mismatch(document, expected), "");
          if (conversion.shown()) {
            EXPECT_EQ(address_of(document, shown_at), shown_piece) << "converted once, kept";
          }
          ASSERT_EQ(document.can_undo(), change.has_value());
          if (change) {
            EXPECT_EQ(document.undo(), change);
            EXPECT_TRUE(whole(document) == original);
            EXPECT_EQ(piece_addresses(document), original_pieces);
            EXPECT_FALSE(document.can_undo());
            EXPECT_EQ(document.redo(), change);
            EXPECT_TRUE(whole(document) == expected);
          } else {
            // With no change the pieces must be the ones loaded, not copies with equal bytes.
            EXPECT_EQ(piece_addresses(document), original_pieces);
          }
        }
      }
    }
  }
}

// Every way a conversion can end short of finish gives back the very pieces of before, with the
// history as it was: an earlier edit is still the one undone next, the redo still there.
TEST(CaseConversion, EndingWithoutFinishRestoresTheTextAndTheHistory) {
  enum class Ending { kAbandonAtOnce, kAbandonAfterRun, kAbandonAfterStop, kDestroy };
  const std::pair<const char*, Ending> endings[] = {
      {"abandoned at once", Ending::kAbandonAtOnce},
      {"abandoned after run", Ending::kAbandonAfterRun},
      {"abandoned after a stopped run", Ending::kAbandonAfterStop},
      {"destroyed without finish", Ending::kDestroy},
  };
  for (const auto& [name, ending] : endings) {
    SCOPED_TRACE(name);
    // The edits below leave "x" before the loaded text, with the "x" to undo and the "y" to redo.
    // Both have to survive the conversion.
    const std::string loaded = text_of({true, true, false, true}, Encoding::kUtf8);
    Document document = Document::from_bytes(Encoding::kUtf8, loaded);
    (void)document.insert(0, "x");
    (void)document.insert(0, "y");
    (void)document.undo();
    const std::string original = whole(document);
    const std::vector<const char*> original_pieces = piece_addresses(document);
    {
      CaseConversion conversion(document, true, 0, kSize);
      ASSERT_TRUE(conversion.shown());
      ASSERT_NE(whole(document), original);
      // Stop is already set before run starts in the one case that expects false, so the outcome
      // doesn't depend on timing.
      std::atomic<bool> stop{ending == Ending::kAbandonAfterStop};
      if (ending == Ending::kAbandonAfterRun || ending == Ending::kAbandonAfterStop) {
        EXPECT_EQ(conversion.run(stop), ending == Ending::kAbandonAfterRun);
      }
      if (ending != Ending::kDestroy) {
        conversion.abandon();
        EXPECT_TRUE(whole(document) == original);
      }
    }
    // Checked again once the conversion is gone: after abandon its destructor must leave the text
    // alone, and without abandon it has to restore it.
    EXPECT_TRUE(whole(document) == original);
    EXPECT_EQ(piece_addresses(document), original_pieces);
    EXPECT_EQ(testing::mismatch(document, original), "");
    EXPECT_TRUE(document.can_redo());
    // Takes back the "x" and not the conversion, so the loaded text comes out.
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(whole(document) == loaded);
  }
}

TEST(CaseConversion, StopMakesRunReturnFalseAndFinishIsRefused) {
  const std::string original = text_of({true, true, true, true}, Encoding::kWindows1251);
  Document document = Document::from_bytes(Encoding::kWindows1251, original);
  // A range of one byte is enough to show the whole second piece in lower case, so abandon has
  // something to put back.
  CaseConversion conversion(document, false, kPiece, kPiece + 1);
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(conversion.run(stop));
  // After a stopped run finish throws, and the text is given back by abandon.
  EXPECT_THROW((void)conversion.finish(), std::logic_error);
  conversion.abandon();
  EXPECT_TRUE(whole(document) == original);
  EXPECT_FALSE(document.can_undo());
}

// Nothing to convert leaves the history alone: a redo waiting before is still there.
TEST(CaseConversion, NothingConvertedKeepsTheRedo) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    Document document = Document::from_bytes(encoding, "123 -- \r\n 456");
    (void)document.insert(0, "7");
    (void)document.undo();
    // A real edit would drop the redo of the "7", so its survival shows that neither the
    // constructor nor finish recorded one.
    CaseConversion conversion(document, true, 0, 5);
    EXPECT_FALSE(conversion.shown());
    const std::atomic<bool> stop{false};
    ASSERT_TRUE(conversion.run(stop));
    EXPECT_FALSE(conversion.finish());
    EXPECT_FALSE(document.can_undo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(whole(document), "7123 -- \r\n 456");
  }
}

// A text of megabytes converted by a thread of its own (and its helpers) while the document's
// thread reads what is shown; the result is what to_upper gives, one step.
TEST(CaseConversion, TheRestConvertedOnAnotherThreadWhileTheTextIsRead) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::string original;
  while (original.size() < 5 * kMiB) {
    original += "Жук и ёж, Zebra.\r\n";
  }
  Document document = Document::from_bytes(Encoding::kUtf8, original);
  Document whole_at_once = Document::from_bytes(Encoding::kUtf8, original);
  // A second document converted in one call gives the change, line count and character count to
  // compare with.
  const std::optional<Change> expected_change = whole_at_once.to_upper();

  // Only the pieces around the 4096 bytes at 2 MiB are converted here; the rest of the text is
  // left to run.
  CaseConversion conversion(document, true, 2 * kMiB, 2 * kMiB + 4096);
  const std::string shown = whole(document);
  const std::atomic<bool> stop{false};
  bool finished_run = false;
  std::thread worker([&] { finished_run = conversion.run(stop); });
  // The document must read the same during run as before it, since the new text goes in only with
  // finish. No ASSERT may stand between the thread's start and join: it would return from the test
  // and destroy a thread that can still be joined, which ends the program.
  const std::string read_meanwhile = whole(document);
  worker.join();
  EXPECT_TRUE(read_meanwhile == shown);
  // The worker writes finished_run without a lock, so it may be read only after join.
  ASSERT_TRUE(finished_run);
  EXPECT_EQ(conversion.finish(), expected_change);
  EXPECT_TRUE(whole(document) == whole(whole_at_once));
  EXPECT_EQ(document.line_count(), whole_at_once.line_count());
  EXPECT_EQ(document.size_chars(), whole_at_once.size_chars());
  EXPECT_EQ(document.undo(), expected_change);
  EXPECT_TRUE(whole(document) == original);
}

}  // namespace
}  // namespace filemap::document
