// The rest of a text that was shown in part: it goes on at the end of the text and of every text
// in the history, a CR and an LF that meet there become one break, and a windows-1251 rest makes
// a UTF-8 text windows-1251 unless an edit brought bytes above 0x7F into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/document/model.h"

namespace filemap::document {
namespace {

using text::Encoding;

constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

struct Edit {
  testing::Operation operation;
  std::size_t begin = 0;  // kEnd: the end of the text
  std::size_t end = 0;
  std::string bytes;
};

struct AppendCase {
  const char* name;
  Encoding encoding;
  std::string first;
  std::vector<Edit> edits;
  std::string rest;    // its encoding is decided as map and read decides it
  std::string result;  // the text after the append, whether it was taken or not
  Encoding result_encoding;
  std::size_t lines;
  std::size_t undone = 0;  // steps undone before the append
  bool refused = false;
};

using testing::Operation;

std::string long_rest() {
  std::string rest = "\n";
  while (rest.size() < std::size_t{200} << 10) {
    rest += "строка\r\n";
  }
  return rest;
}

const AppendCase kCases[] = {
    {"a CR typed at the end meets the rest's LF",
     Encoding::kUtf8,
     "ab",
     {{Operation::kInsert, kEnd, kEnd, "\r"}},
     "\ncd",
     "ab\r\ncd",
     Encoding::kUtf8,
     2},
    {"a CR typed at the end and undone",
     Encoding::kUtf8,
     "ab",
     {{Operation::kInsert, kEnd, kEnd, "\r"}},
     "\ncd",
     "ab\ncd",
     Encoding::kUtf8,
     2,
     1},
    {"a CR at the loaded text's end meets the rest's LF",
     Encoding::kUtf8,
     "ab\r",
     {{Operation::kInsert, 0, 0, "x"}},
     "\n",
     "xab\r\n",
     Encoding::kUtf8,
     2},
    {"a CR erased at the end: the text before it meets the LF",
     Encoding::kWindows1251,
     "a\r",
     {{Operation::kErase, 1, 2, ""}},
     "\nb",
     "a\nb",
     Encoding::kWindows1251,
     2},
    {"what followed a CR erased at the end",
     Encoding::kUtf8,
     "a\rx",
     {{Operation::kErase, 2, 3, ""}},
     "\nb",
     "a\r\nb",
     Encoding::kUtf8,
     2},
    {"a CR typed and erased again",
     Encoding::kUtf8,
     "a",
     {{Operation::kInsert, kEnd, kEnd, "\r"}, {Operation::kErase, 1, 2, ""}},
     "\n\r",
     "a\n\r",
     Encoding::kUtf8,
     3},
    {"a CR typed and erased again, both undone",
     Encoding::kUtf8,
     "a",
     {{Operation::kInsert, kEnd, kEnd, "\r"}, {Operation::kErase, 1, 2, ""}},
     "\n\r",
     "a\n\r",
     Encoding::kUtf8,
     3,
     2},
    {"a rest of many pieces after a CR",
     Encoding::kUtf8,
     "x",
     {{Operation::kInsert, kEnd, kEnd, "\r"}},
     long_rest(),
     "x\r" + long_rest(),
     Encoding::kUtf8,
     1 + (long_rest().size() - 1) / 14 + 1},
    {"a windows-1251 rest of a text typed in ASCII",
     Encoding::kUtf8,
     "жук",
     {{Operation::kInsert, 0, 0, "d"}},
     "\xC6\xF3\xEA",
     "dжук\xC6\xF3\xEA",
     Encoding::kWindows1251,
     1},
    {"a windows-1251 rest of a text typed beyond ASCII",
     Encoding::kUtf8,
     "ab",
     {{Operation::kInsert, 1, 1, "ж"}},
     "\xFF",
     "aжb",
     Encoding::kUtf8,
     1,
     0,
     true},
    {"a windows-1251 rest of a text typed beyond ASCII and undone",
     Encoding::kUtf8,
     "ab",
     {{Operation::kInsert, 1, 1, "ж"}},
     "\xFF",
     "ab",
     Encoding::kUtf8,
     1,
     1,
     true},
    {"a windows-1251 rest of a text with a non-ASCII letter converted",
     Encoding::kUtf8,
     "жук",
     {{Operation::kUpper, 0, 0, ""}},
     "\n\xFF",
     "ЖУК",
     Encoding::kUtf8,
     1,
     0,
     true},
    {"a UTF-8 rest of a windows-1251 text",
     Encoding::kWindows1251,
     "\xC6\r",
     {{Operation::kInsert, 0, 0, "\xE6"}},
     "\nёж",
     "\xE6\xC6\r\nёж",
     Encoding::kWindows1251,
     2},
    {"an empty rest",
     Encoding::kUtf8,
     "a\r",
     {{Operation::kInsert, 0, 0, "ж"}},
     "",
     "жa\r",
     Encoding::kUtf8,
     2},
    {"an empty text with a CR typed",
     Encoding::kUtf8,
     "",
     {{Operation::kInsert, 0, 0, "\r"}},
     "\nx",
     "\r\nx",
     Encoding::kUtf8,
     2},
    {"an empty text and an empty rest", Encoding::kUtf8, "", {}, "", "", Encoding::kUtf8, 1},
    {"an empty text and a windows-1251 rest",
     Encoding::kUtf8,
     "",
     {},
     "\xE6\n",
     "\xE6\n",
     Encoding::kWindows1251,
     2},
};

// Each text of the history, walked by undo from the end and by redo back, is the model's; no
// change reported starts or ends between a CR and its LF in the text it leaves.
std::string walk_history(Document& document, testing::Model& model) {
  for (const Operation walk : {Operation::kUndo, Operation::kRedo}) {
    while (walk == Operation::kUndo ? model.can_undo() : model.can_redo()) {
      const std::optional<Change> change =
          walk == Operation::kUndo ? document.undo() : document.redo();
      walk == Operation::kUndo ? model.undo() : model.redo();
      if (!change) {
        return "no step";
      }
      // A case conversion reports the bytes that changed, which may end inside a character;
      // but no change may part a CR from its LF.
      const auto outside_crlf = [&](std::size_t at) {
        return testing::is_boundary(model.text(), at, Encoding::kWindows1251);
      };
      if (!outside_crlf(change->begin) || !outside_crlf(change->begin + change->inserted)) {
        return "a change that ends between a CR and its LF";
      }
      if (std::string fault = testing::mismatch(document, model.text()); !fault.empty()) {
        return fault;
      }
    }
    if (document.can_undo() != model.can_undo() || document.can_redo() != model.can_redo()) {
      return "can_undo or can_redo";
    }
  }
  return {};
}

TEST(DocumentAppend, TheRestGoesOnInEveryTextOfTheHistory) {
  for (const AppendCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Document document = Document::from_bytes(c.encoding, c.first);
    testing::Model model(c.first);
    for (const Edit& edit : c.edits) {
      const std::size_t size = model.text().size();
      const std::size_t begin = edit.begin == kEnd ? size : edit.begin;
      const std::size_t end = edit.end == kEnd ? size : edit.end;
      ASSERT_EQ(testing::apply(document, model, edit.operation, begin, end, edit.bytes, Step::kNew),
                "");
    }
    for (std::size_t i = 0; i < c.undone; ++i) {
      ASSERT_EQ(testing::apply(document, model, Operation::kUndo, 0, 0, "", Step::kNew), "");
    }
    EXPECT_EQ(testing::append_rest(document, model, c.rest), "");
    EXPECT_EQ(document.encoding(), c.result_encoding);
    EXPECT_EQ(document.text(0, document.size_bytes()), c.result);
    EXPECT_EQ(document.line_count(), c.lines);
    EXPECT_EQ(document.size_chars(),
              c.result_encoding == Encoding::kWindows1251
                  ? c.result.size()
                  : Document::from_bytes(Encoding::kUtf8, c.result).size_chars());
    EXPECT_EQ(walk_history(document, model), "");
  }
}

TEST(DocumentAppend, TheRestKeepsItsOwnBytesAndTheHistoryKeepsThem) {
  const std::string rest_bytes = long_rest();
  for (const bool cr_typed : {false, true}) {
    Document document = Document::from_bytes(Encoding::kUtf8, "first");
    if (cr_typed) {
      (void)document.insert(5, "\r");
    }
    Document rest = Document::from_bytes(Encoding::kUtf8, rest_bytes);
    const char* rest_data = nullptr;
    rest.for_each_piece(0, 1, [&](std::string_view piece) { rest_data = piece.data(); });
    document.append(std::move(rest));
    // Past the LF that a typed CR takes in, the rest is read from where its Loader put it.
    const std::size_t skipped = cr_typed ? 1 : 0;
    std::vector<const char*> runs;
    document.for_each_piece(document.size_bytes() - rest_bytes.size() + skipped,
                            document.size_bytes(),
                            [&](std::string_view piece) { runs.push_back(piece.data()); });
    ASSERT_EQ(runs.size(), 1U);
    EXPECT_EQ(runs.front(), rest_data + skipped);
    if (cr_typed) {
      ASSERT_TRUE(document.undo());
      EXPECT_EQ(document.text(0, document.size_bytes()), "first" + rest_bytes);
    }
  }
}

TEST(DocumentAppend, EditedBeyondAsciiTellsWhatEditsBrought) {
  Document document = Document::from_bytes(Encoding::kUtf8, "жук\r\nab");
  (void)document.insert(0, "x\r");
  (void)document.erase(0, 1);
  EXPECT_FALSE(document.edited_beyond_ascii()) << "loaded bytes are not an edit's";
  (void)document.to_upper();
  EXPECT_TRUE(document.edited_beyond_ascii());
  Document ascii = Document::from_bytes(Encoding::kUtf8, "ab");
  (void)ascii.to_upper();
  (void)ascii.insert(2, "\r\n");
  EXPECT_FALSE(ascii.edited_beyond_ascii());
  (void)ascii.insert(0, "ё");
  (void)ascii.undo();
  EXPECT_TRUE(ascii.edited_beyond_ascii()) << "the redo still holds it";
  EXPECT_TRUE(ascii.snapshot().edited_beyond_ascii());
  Document bytes = Document::from_bytes(Encoding::kWindows1251, "\xE6");
  (void)bytes.to_upper();
  EXPECT_TRUE(bytes.edited_beyond_ascii());
}

}  // namespace
}  // namespace filemap::document
