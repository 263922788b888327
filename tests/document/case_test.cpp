// Case conversion as the casing of the pieces it covers: the text reads converted everywhere
// (whole, in part, piece by piece), sequences of conversions and edits give the bytes the plain
// conversions of the whole text give, undo and redo give exact bytes, and a conversion that
// changes no letter is no step at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/document/model.h"

namespace filemap::document {
namespace {

using text::Encoding;

// A loaded text is cut every 64 KiB where that is a character boundary, as it is here.
constexpr std::size_t kPiece = std::size_t{64} << 10;

std::string whole(const Document& document) {
  return document.text(0, document.size_bytes());
}

std::string converted(std::string text, bool upper, Encoding encoding) {
  upper ? text::to_upper(text, encoding) : text::to_lower(text, encoding);
  return text;
}

// How `before` became `after`, from the first byte that differs to the last.
std::optional<Change> difference(const std::string& before, const std::string& after) {
  if (before == after) {
    return std::nullopt;
  }
  const auto begin = static_cast<std::size_t>(
      std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
  const auto end =
      before.size() -
      static_cast<std::size_t>(std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first -
                               before.rbegin());
  return Change{begin, end - begin, end - begin};
}

// One piece of letters of both cases, or of digits.
std::string piece_of(bool letters, Encoding encoding) {
  if (!letters) {
    return std::string(kPiece, '7');
  }
  const std::string word =
      encoding == Encoding::kUtf8 ? std::string("Жук и ёж. ") : std::string("\xC6\xF3\xEA \xB8. ");
  std::string piece;
  while (piece.size() + word.size() <= kPiece) {
    piece += word;
  }
  piece.append(kPiece - piece.size(), '.');
  return piece;
}

std::string text_of(const std::vector<bool>& letters, Encoding encoding) {
  std::string text;
  for (const bool has_letters : letters) {
    text += piece_of(has_letters, encoding);
  }
  return text;
}

struct Text {
  const char* name;
  std::vector<bool> letters;
};
const Text kTexts[] = {
    {"letters everywhere", {true, true, true, true}},
    {"letters only in the second piece", {false, true, false, false}},
    {"letters only in the first and last pieces", {true, false, false, true}},
    {"no letters", {false, false, false, false}},
};

TEST(DocumentCase, TheChangeSpansTheFirstChangedByteToTheLastAndUndoIsExact) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    for (const Text& text : kTexts) {
      for (const bool upper : {true, false}) {
        SCOPED_TRACE(::testing::Message() << text.name << ", upper " << upper << ", encoding "
                                          << static_cast<int>(encoding));
        const std::string original = text_of(text.letters, encoding);
        Document document = Document::from_bytes(encoding, original);
        const std::string expected = converted(original, upper, encoding);
        const std::optional<Change> change = upper ? document.to_upper() : document.to_lower();
        EXPECT_EQ(change, difference(original, expected));
        EXPECT_EQ(testing::mismatch(document, expected), "");
        ASSERT_EQ(document.can_undo(), change.has_value());
        if (change) {
          EXPECT_EQ(document.undo(), change);
          EXPECT_TRUE(whole(document) == original);
          EXPECT_EQ(document.redo(), change);
          EXPECT_TRUE(whole(document) == expected);
        }
      }
    }
  }
}

// Characters whose case partners are not partners both ways, or change length, or have none.
const char* const kTrickyUtf8 = "ςσΣ ǅǆǄ ẞß ıIİi Kk K Ωω Ω µΜ ſs ΐ ﬀ ǰ Ⅻⅻ ⓐⒶ 𐐀𐐨 Жж Ёё z\r\n";

// Every sequence of up to four conversions reads as the whole text converted by the kernels
// one after another, through whole reads, reads cut at every byte and piece by piece.
TEST(DocumentCase, EverySequenceOfConversionsReadsAsTheConversionsOfTheWholeText) {
  std::string tricky;
  while (tricky.size() < 2 * kPiece + 1000) {
    tricky += kTrickyUtf8;
  }
  std::string windows_1251;
  for (int round = 0; windows_1251.size() < 2 * kPiece + 1000; ++round) {
    for (int b = 1; b < 256; ++b) {
      windows_1251 += static_cast<char>((b + round) % 255 + 1);
    }
  }
  for (const auto& [encoding, original] :
       {std::pair{Encoding::kUtf8, tricky}, std::pair{Encoding::kWindows1251, windows_1251}}) {
    for (unsigned word = 0; word < 16; ++word) {
      for (unsigned length = 1; length <= 4; ++length) {
        SCOPED_TRACE(::testing::Message() << "word " << word << ", length " << length
                                          << ", encoding " << static_cast<int>(encoding));
        Document document = Document::from_bytes(encoding, original);
        std::string expected = original;
        std::vector<std::string> states{expected};
        for (unsigned i = 0; i < length; ++i) {
          const bool upper = ((word >> i) & 1U) != 0;
          const std::string next = converted(expected, upper, encoding);
          const std::optional<Change> change = upper ? document.to_upper() : document.to_lower();
          ASSERT_EQ(change, difference(expected, next));
          expected = next;
          if (change) {
            states.push_back(expected);
          }
        }
        ASSERT_EQ(testing::mismatch(document, expected), "");
        std::string pieces;
        document.for_each_piece(0, document.size_bytes(),
                                [&](std::string_view run) { pieces += run; });
        EXPECT_TRUE(pieces == expected) << "piece by piece";
        for (std::size_t at = 0; at + 9 <= 600; ++at) {
          ASSERT_EQ(document.text(at, at + 9), expected.substr(at, 9)) << "at " << at;
        }
        const std::size_t across = kPiece - 5;
        EXPECT_EQ(document.text(across, across + 11), expected.substr(across, 11));
        for (std::size_t i = states.size() - 1; i > 0; --i) {
          ASSERT_TRUE(document.undo());
          ASSERT_TRUE(whole(document) == states[i - 1]) << "undo to state " << i - 1;
        }
        EXPECT_FALSE(document.can_undo());
        for (std::size_t i = 1; i < states.size(); ++i) {
          ASSERT_TRUE(document.redo());
          ASSERT_TRUE(whole(document) == states[i]) << "redo to state " << i;
        }
      }
    }
  }
}

// A read that starts or ends inside a character of a converted piece gives that character's
// converted bytes: the kernels convert only whole characters.
TEST(DocumentCase, AReadCutInsideAConvertedCharacterGivesItsConvertedBytes) {
  const std::string original = "aжё𐐨ǆςz";
  Document document = Document::from_bytes(Encoding::kUtf8, original);
  ASSERT_TRUE(document.to_upper());
  const std::string expected = converted(original, true, Encoding::kUtf8);
  ASSERT_NE(expected, original);
  for (std::size_t begin = 0; begin <= original.size(); ++begin) {
    for (std::size_t end = begin; end <= original.size(); ++end) {
      ASSERT_EQ(document.text(begin, end), expected.substr(begin, end - begin))
          << begin << ".." << end;
      std::string read(end - begin, '\0');
      document.read(begin, end, read.data());
      ASSERT_EQ(read, expected.substr(begin, end - begin)) << begin << ".." << end;
    }
  }
}

// Edits inside a converted piece keep the conversion on both sides of them; what is typed there
// reads as typed, and the next conversion takes it in.
TEST(DocumentCase, EditsInsideAConvertedPieceKeepItConvertedAndTypedBytesAsTyped) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    SCOPED_TRACE(::testing::Message() << "encoding " << static_cast<int>(encoding));
    const std::string original = text_of({true, true, false, true}, encoding);
    const std::string typed = encoding == Encoding::kUtf8 ? "aб\r" : "a\xE1\r";
    Document document = Document::from_bytes(encoding, original);
    testing::Model model(original);
    const auto apply = [&](testing::Operation operation, std::size_t a, std::size_t b,
                           std::string_view bytes) {
      return testing::apply(document, model, operation, a, b, bytes, Step::kNew);
    };
    using testing::Operation;
    ASSERT_EQ(apply(Operation::kUpper, 0, 0, {}), "");
    ASSERT_EQ(apply(Operation::kInsert, kPiece + 100, 0, typed), "");
    ASSERT_EQ(apply(Operation::kInsert, kPiece + 103, 0, "\n"), "") << "a CR and LF joined";
    ASSERT_EQ(apply(Operation::kErase, 10, kPiece + 50, {}), "");
    ASSERT_EQ(apply(Operation::kReplace, 3, 20, typed), "");
    ASSERT_EQ(apply(Operation::kLower, 0, 0, {}), "");
    ASSERT_EQ(apply(Operation::kInsert, 7, 0, "Zz"), "");
    ASSERT_EQ(apply(Operation::kUpper, 0, 0, {}), "");
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(apply(Operation::kUndo, 0, 0, {}), "") << "undo " << i;
    }
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(apply(Operation::kRedo, 0, 0, {}), "") << "redo " << i;
    }
  }
}

// Typing goes on from the bytes typed before, in one piece; once that piece is converted, what
// is typed after it is a piece of its own, which reads as typed.
TEST(DocumentCase, TypingAfterAConvertedTypedPieceReadsAsTyped) {
  Document document(Encoding::kUtf8);
  (void)document.insert(0, "ab");
  ASSERT_TRUE(document.to_upper());
  (void)document.insert(2, "cd", Step::kMergeWithPrevious);
  EXPECT_EQ(whole(document), "ABcd");
  ASSERT_TRUE(document.to_upper());
  EXPECT_EQ(whole(document), "ABCD");
  (void)document.undo();
  EXPECT_EQ(whole(document), "ABcd");
}

TEST(DocumentCase, NothingConvertedKeepsTheRedo) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    Document document = Document::from_bytes(encoding, "123 -- \r\n 456");
    (void)document.insert(0, "7");
    (void)document.undo();
    EXPECT_FALSE(document.to_upper());
    EXPECT_FALSE(document.can_undo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(whole(document), "7123 -- \r\n 456");
  }
}

// The same conversion again finds nothing to change, and reads no piece to tell.
TEST(DocumentCase, TheSameConversionAgainIsNoStep) {
  Document document = Document::from_bytes(Encoding::kUtf8, text_of({true, true}, Encoding::kUtf8));
  ASSERT_TRUE(document.to_lower());
  EXPECT_FALSE(document.to_lower());
  ASSERT_TRUE(document.to_upper());
  EXPECT_FALSE(document.to_upper());
  EXPECT_TRUE(document.undo());
  EXPECT_TRUE(document.undo());
  EXPECT_FALSE(document.can_undo());
}

// In UTF-8 a conversion that covers only ASCII pieces brings no byte above 0x7F; one that covers
// a piece holding one does, even where that piece's bytes beyond ASCII stay as they are.
TEST(DocumentCase, EditedBeyondAsciiTellsWhetherAConvertedPieceHoldsAByteAboveAscii) {
  const std::string digits = piece_of(false, Encoding::kUtf8);
  Document changed_beside = Document::from_bytes(Encoding::kUtf8, digits + "ab€12");
  ASSERT_TRUE(changed_beside.to_upper());
  EXPECT_TRUE(changed_beside.edited_beyond_ascii()) << "the piece holds €, which has no case";
  Document apart = Document::from_bytes(Encoding::kUtf8, "ab" + digits + "€");
  ASSERT_TRUE(apart.to_upper());
  EXPECT_FALSE(apart.edited_beyond_ascii()) << "only the first piece changes";
}

// A long converted text goes out in batches converted by several threads while the one before
// is taken: the runs are the converted bytes in order, around a typed piece that reads as typed,
// and a take that throws ends the reading with its exception.
TEST(DocumentCase, ALongConvertedTextIsReadOutInOrderInBatches) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  std::string original;
  while (original.size() < 20 * kMiB) {
    original += "Жук и ёж, Zebra ς.\r\n";
  }
  Document document = Document::from_bytes(Encoding::kUtf8, original);
  ASSERT_TRUE(document.to_upper());
  ASSERT_TRUE(document.to_lower());
  std::string expected =
      converted(converted(original, true, Encoding::kUtf8), false, Encoding::kUtf8);
  const std::size_t typed_at = document.byte_of_line_start(document.line_count() / 2);
  (void)document.insert(typed_at, "TYPED ё");
  expected.insert(typed_at, "TYPED ё");
  for (const auto& [begin, end] :
       {std::pair{std::size_t{0}, expected.size()}, std::pair{std::size_t{3}, expected.size() - 5},
        std::pair{typed_at + 2, typed_at + 3 * kMiB + 1}}) {
    SCOPED_TRACE(::testing::Message() << begin << ".." << end);
    std::string read;
    std::size_t longest = 0;
    document.for_each_piece(begin, end, [&](std::string_view run) {
      read += run;
      longest = std::max(longest, run.size());
    });
    EXPECT_TRUE(read == expected.substr(begin, end - begin));
    EXPECT_LE(longest, 4 * kMiB);
  }
  int taken = 0;
  EXPECT_THROW(document.for_each_piece(0, document.size_bytes(),
                                       [&](std::string_view) {
                                         if (++taken == 2) {
                                           throw std::runtime_error("the reader gives up");
                                         }
                                       }),
               std::runtime_error);
  EXPECT_EQ(taken, 2);
}

// A converted first part of ASCII reads the same as windows-1251 when the rest makes the text
// so; one that a conversion covered beyond ASCII cannot, and the rest is refused.
TEST(DocumentCase, AConvertedFirstPartTakesAWindows1251RestOnlyWhenItIsAscii) {
  std::string ascii;
  while (ascii.size() < kPiece + 100) {
    ascii += "Zebra and ant.\r";
  }
  const std::string rest = "\n\xE6\xC6 zZ\r\n";
  for (const bool beyond_ascii : {false, true}) {
    SCOPED_TRACE(::testing::Message() << "beyond ASCII " << beyond_ascii);
    const std::string original = beyond_ascii ? ascii + "ж" : ascii;
    Document document = Document::from_bytes(Encoding::kUtf8, original);
    testing::Model model(original);
    using testing::Operation;
    ASSERT_EQ(testing::apply(document, model, Operation::kUpper, 0, 0, {}, Step::kNew), "");
    ASSERT_EQ(testing::apply(document, model, Operation::kInsert, 5, 0, "q", Step::kNew), "");
    ASSERT_EQ(testing::apply(document, model, Operation::kLower, 0, 0, {}, Step::kNew), "");
    ASSERT_EQ(testing::apply(document, model, Operation::kUndo, 0, 0, {}, Step::kNew), "");
    ASSERT_EQ(testing::append_rest(document, model, rest), "");
    EXPECT_EQ(document.encoding(), beyond_ascii ? Encoding::kUtf8 : Encoding::kWindows1251);
    for (const Operation operation :
         {Operation::kUndo, Operation::kUndo, Operation::kRedo, Operation::kRedo, Operation::kLower,
          Operation::kUpper, Operation::kUndo}) {
      ASSERT_EQ(testing::apply(document, model, operation, 0, 0, {}, Step::kNew), "");
    }
  }
}

}  // namespace
}  // namespace filemap::document
