// The Editor without a view: how it groups edits into undo steps (each case run on the Editor and
// on the plain model the fuzz target checks it against), typing over a selection where a CR and
// an LF would meet, where the caret goes after a change, and the line break Enter types.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/caret.h"
#include "editing/editor.h"
#include "editing/line_break.h"
#include "tests/document/model.h"
#include "tests/editing/editor_model.h"

namespace filemap::editing {
namespace {

using document::Change;
using document::Document;
using text::Encoding;

// Offsets are bytes of the text as the earlier edits of the same case left it, not of the starting
// text. So a run of Backspace counts down (4 to 5, then 3 to 4), while a run of Delete stays at 0.
struct Edit {
  std::size_t begin;
  std::size_t end;
  std::string utf8;
  EditKind kind;
};

// `steps` has to list the undo steps in full, newest first: the test undoes once for each entry
// and then expects nothing left to undo.
struct Grouping {
  const char* name;
  std::string text;
  std::vector<Edit> edits;
  std::vector<std::string> steps;  // the text after each undo, back to the start
};

// In "a run of Delete up to a space", "a" and "b" go in one step. The space after them follows a
// letter, so it starts a second step, which the other space, "c" and "d" join. The last space
// follows "d" and starts a third. Undoing therefore shows " ef", "  cd ef" and "ab  cd ef".
std::vector<Grouping> grouping_cases() {
  const EditKind typing = EditKind::kTyping;
  const EditKind back = EditKind::kDeletingBack;
  const EditKind forward = EditKind::kDeletingForward;
  const EditKind other = EditKind::kOther;
  return {
      {"a word with the spaces before it",
       "",
       {{0, 0, "a", typing},
        {1, 1, "b", typing},
        {2, 2, " ", typing},
        {3, 3, " ", typing},
        {4, 4, "c", typing}},
       {"ab", ""}},
      {"a line break alone, then the word after it",
       "",
       {{0, 0, "a", typing}, {1, 1, "\n", typing}, {2, 2, "b", typing}, {3, 3, "c", typing}},
       {"a\n", "a", ""}},
      {"typing elsewhere starts a step",
       "",
       {{0, 0, "a", typing}, {1, 1, "b", typing}, {1, 1, "c", typing}},
       {"ab", ""}},
      {"more than one character at once starts a step, which the next one joins",
       "",
       {{0, 0, "a", typing}, {1, 1, "bc", typing}, {3, 3, "d", typing}},
       {"a", ""}},
      {"a run of Backspace",
       "abc d",
       {{4, 5, "", back}, {3, 4, "", back}, {2, 3, "", back}, {0, 2, "", back}},
       {"abc d"}},
      {"Backspace elsewhere starts a step",
       "abcd",
       {{3, 4, "", back}, {1, 2, "", back}},
       {"abc", "abcd"}},
      {"a run of Delete up to a space",
       "ab  cd ef",
       {{0, 1, "", forward},
        {0, 1, "", forward},
        {0, 1, "", forward},
        {0, 1, "", forward},
        {0, 1, "", forward},
        {0, 1, "", forward},
        {0, 1, "", forward}},
       {" ef", "  cd ef", "ab  cd ef"}},
      {"Delete of a line break after a letter starts a step, and the letters after it join it",
       "a\nbc",
       {{0, 1, "", forward}, {0, 1, "", forward}, {0, 1, "", forward}, {0, 1, "", forward}},
       {"\nbc", "a\nbc"}},
      {"Delete of line breaks and spaces after a deleted line break goes on in its step",
       "\n\r\n x",
       {{0, 1, "", forward}, {0, 2, "", forward}, {0, 1, "", forward}, {0, 1, "", forward}},
       {"\n\r\n x"}},
      {"Delete of a CRLF after a letter starts a step",
       "a\r\nb",
       {{0, 1, "", forward}, {0, 2, "", forward}, {0, 1, "", forward}},
       {"\r\nb", "a\r\nb"}},
      {"Backspace and Delete do not join",
       "abc",
       {{2, 3, "", back}, {1, 2, "", forward}},
       {"ab", "abc"}},
      {"a paste is a step of its own",
       "",
       {{0, 0, "a", typing}, {1, 1, "b", other}, {2, 2, "c", other}},
       {"ab", "a", ""}},
      {"typing over a selection: the deletion, then the typing going on",
       "one two",
       {{0, 7, "x", typing}, {1, 1, "y", typing}},
       {"", "one two"}},
      {"typing over a selection between a lone CR and a lone LF: one step, going on",
       "\rQ\n",
       {{1, 2, "x", typing}, {2, 2, "y", typing}},
       {"\rQ\n"}},
      {"a line break typed over a selection after a lone CR joins it",
       "\rQz",
       {{1, 2, "\n", typing}, {3, 3, "y", typing}},
       {"\r\nz", "\rz", "\rQz"}},
  };
}

// The Editor and the model get the same edits and are compared after each one, so a difference in
// the text shows at the edit that made it. Both are then undone in step against the same expected
// texts, which checks the grouping of the model as well as that of the Editor.
TEST(EditorGrouping, UndoTakesBackWhatGtkGroupsAsOneStep) {
  for (const Grouping& c : grouping_cases()) {
    SCOPED_TRACE(c.name);
    Document document = Document::from_bytes(Encoding::kUtf8, c.text);
    Editor editor(document);
    document::testing::Model plain(c.text);
    testing::EditorModel model(plain, Encoding::kUtf8);
    for (const Edit& edit : c.edits) {
      (void)editor.replace(edit.begin, edit.end, edit.utf8, edit.kind);
      model.replace(edit.begin, edit.end, edit.utf8, edit.kind);
      ASSERT_EQ(document.text(0, document.size_bytes()), model.text());
    }
    for (const std::string& step : c.steps) {
      // An empty result means there was nothing to undo: the Editor merged edits that the case
      // lists as separate steps.
      ASSERT_TRUE(editor.undo().has_value());
      EXPECT_EQ(document.text(0, document.size_bytes()), step);
      ASSERT_TRUE(model.undo());
      EXPECT_EQ(model.text(), step) << "the model";
    }
    // An undo step still left here means that the Editor split what should have been one step.
    EXPECT_FALSE(document.can_undo());
  }
}

// Where the deletion alone would join the CR and the LF, there would be no place left between
// them: the typing replaces the selection at once, one step. Elsewhere the deletion and the
// typing are two, and the change reported is the whole edit, however the document widened each.
TEST(EditorSeams, TypingOverASelectionWhereACrAndAnLfMeet) {
  struct Seam {
    const char* name;
    Encoding encoding;
    std::string text;
    std::size_t begin;
    std::size_t end;
    std::string typed;
    std::string after;
    std::size_t caret;  // after what is typed, and after a line break it joins
    // 1 where the selection lies between a CR and an LF, 2 where the deletion and the typing are
    // undone separately.
    int steps;
  };
  // In "one letter", deleting Q alone would leave "\r\n", with no character boundary at offset 1
  // to type at, hence one step. In "a CR typed", the new CR ends at 2 but joins the LF after it,
  // so the caret goes on to 3. In "an LF typed after a lone CR", the deletion leaves "\rz", where
  // nothing joins, so there are two steps.
  const Seam seams[] = {
      {"one letter", Encoding::kUtf8, "\rQ\n", 1, 2, "y", "\ry\n", 2, 1},
      {"a multi-byte letter over two", Encoding::kUtf8, "a\r\xD0\xB6\xD0\xB6\nb", 2, 6,
       "\xE2\x82\xAC", "a\r\xE2\x82\xAC\nb", 5, 1},
      {"windows-1251", Encoding::kWindows1251, "\r\xE0\n", 1, 2, "\xD0\xB6", "\r\xE6\n", 2, 1},
      {"a line break typed", Encoding::kUtf8, "\rQ\n", 1, 2, "\n", "\r\n\n", 2, 1},
      {"a CR typed", Encoding::kUtf8, "\rQ\n", 1, 2, "\r", "\r\r\n", 3, 1},
      {"an LF typed after a lone CR", Encoding::kUtf8, "\rQz", 1, 2, "\n", "\r\nz", 2, 2},
      {"a CR typed before a lone LF", Encoding::kUtf8, "zQ\n", 1, 2, "\r", "z\r\n", 3, 2},
  };
  for (const Seam& seam : seams) {
    SCOPED_TRACE(seam.name);
    Document document = Document::from_bytes(seam.encoding, seam.text);
    Editor editor(document);
    // The typed text is UTF-8 whatever the document's encoding. In the windows-1251 case two typed
    // bytes are stored as one, which is why the caret is expected at 2 and not at 3.
    const Change change = editor.replace(seam.begin, seam.end, seam.typed, EditKind::kTyping);
    EXPECT_EQ(document.text(0, document.size_bytes()), seam.after);
    // Even where two steps were made, the one Change returned has to account for the whole
    // difference between the texts before and after.
    EXPECT_TRUE(document::testing::covers(change, seam.text, seam.after));
    EXPECT_EQ(caret_after(document, change), seam.caret);
    // Together with the check of can_undo() below, this fixes the number of steps exactly: too few
    // fail inside the loop, too many leave something to undo.
    for (int step = 0; step < seam.steps; ++step) {
      ASSERT_TRUE(editor.undo().has_value());
    }
    EXPECT_EQ(document.text(0, document.size_bytes()), seam.text);
    EXPECT_FALSE(document.can_undo());
  }
}

// The caret goes to the end of what a change put in, on past a character it falls inside.
TEST(EditorCaret, StandsOnACharacterBoundaryAfterEveryChange) {
  {
    SCOPED_TRACE("a Backspace that joins a CR and an LF: after the joined break");
    Document document = Document::from_bytes(Encoding::kUtf8, "\rQ\nz");
    Editor editor(document);
    const Change change = editor.replace(1, 2, "", EditKind::kDeletingBack);
    // The text is now "\r\nz". The deletion was at 1, between the CR and the LF, so the caret
    // moves past the pair to 2.
    EXPECT_EQ(caret_after(document, change), 2U);
    const auto undone = editor.undo();
    ASSERT_TRUE(undone.has_value());
    // The undo puts back "\rQ\n" as a whole, since the edit had been widened to take in the CR and
    // the LF. The caret therefore stands after the LF, at 3, and not after the Q.
    EXPECT_EQ(caret_after(document, *undone), 3U);
    const auto redone = editor.redo();
    ASSERT_TRUE(redone.has_value());
    EXPECT_EQ(caret_after(document, *redone), 2U);
  }
  {
    SCOPED_TRACE("a CR typed before an LF");
    Document document = Document::from_bytes(Encoding::kUtf8, "a\n");
    Editor editor(document);
    // The CR goes in at 1 and ends at 2, which is now inside a CRLF, so the caret goes on to 3.
    EXPECT_EQ(caret_after(document, editor.replace(1, 1, "\r", EditKind::kTyping)), 3U);
  }
  // Both letters keep their last byte when converted to upper case: CF 8C becomes CE 8C, and E1 83
  // 90 becomes E1 B2 90. A change cut down to the differing bytes thus ends inside the letter.
  for (const std::string letter : {"\xCF\x8C", "\xE1\x83\x90"}) {
    SCOPED_TRACE("the undo of a case conversion that changed part of " + letter);
    Document document = Document::from_bytes(Encoding::kUtf8, letter + " 1");
    Editor editor(document);
    // The conversion is made on the document directly, not through the Editor, yet the Editor's
    // undo and redo take it back and repeat it.
    const auto upper = document.to_upper();
    ASSERT_TRUE(upper.has_value());
    const auto undone = editor.undo();
    ASSERT_TRUE(undone.has_value());
    // This checks the premise of the case: if the change reached the letter's end, the caret check
    // below would hold without any moving on.
    EXPECT_LT(undone->begin + undone->inserted, letter.size()) << "the change is part of it";
    EXPECT_EQ(caret_after(document, *undone), letter.size());
    const auto redone = editor.redo();
    ASSERT_TRUE(redone.has_value());
    EXPECT_EQ(caret_after(document, *redone), letter.size());
  }
}

TEST(EditorLineBreak, EnterTypesTheTextsFirstLineBreak) {
  struct Text {
    Encoding encoding;
    std::string bytes;
    std::string line_break;
  };
  // The first break decides, not the most frequent or the last: "a\rb\r\n" gives a lone CR. A CR
  // directly followed by an LF counts as one break, but "\n\r" is an LF and then a CR, so it gives
  // "\n". A text without a break gives "\n".
  const Text texts[] = {
      {Encoding::kUtf8, "", "\n"},
      {Encoding::kUtf8, "no break", "\n"},
      {Encoding::kUtf8, "a\r\nb\nc\r", "\r\n"},
      {Encoding::kUtf8, "a\rb\r\n", "\r"},
      {Encoding::kUtf8, "a\nb\r\n", "\n"},
      {Encoding::kUtf8, "\r", "\r"},
      {Encoding::kUtf8, "\r\n", "\r\n"},
      {Encoding::kUtf8, "\n\r", "\n"},
      {Encoding::kWindows1251, "\xCF\xF0\xE8\r\n\xE2\xE5\xF2", "\r\n"},
      {Encoding::kWindows1251, "\xCF\xF0\xE8\r", "\r"},
  };
  for (const Text& text : texts) {
    const Document document = Document::from_bytes(text.encoding, text.bytes);
    EXPECT_EQ(typed_line_break(document), text.line_break) << text.bytes;
  }
}

// The first line break is found by the document's line sums, wherever it lies.
TEST(EditorLineBreak, FoundPastALongFirstLine) {
  const std::string line(300000, 'x');
  // The two breaks differ, so taking the last one instead of the first would give "\n" and fail.
  // The first begins at byte 300000, far past the start of the text.
  const Document document = Document::from_bytes(Encoding::kUtf8, line + "\r\n" + line + "\n");
  EXPECT_EQ(typed_line_break(document), "\r\n");
}

// Enter over [begin, end) types the text's own break where it joins neither neighbour, CRLF
// where it would: a CR just before an LF or an LF just after a CR would make one break of two
// and start no line.
TEST(EditorLineBreak, EnterNeverJoinsANeighbourIntoOneBreak) {
  struct Enter {
    std::string bytes;
    std::size_t begin;
    std::size_t end;
    std::string typed;
  };
  const Enter enters[] = {
      {"x\ry\n", 3, 3, "x\ry\r\n\n"},       {"a\nb\rc", 4, 4, "a\nb\r\r\nc"},
      {"a\rQ\nb", 2, 3, "a\r\r\n\nb"},      {"a\nb\rQc", 4, 5, "a\nb\r\r\nc"},
      {"a\r\nb\rc", 5, 5, "a\r\nb\r\r\nc"}, {"a\rb", 3, 3, "a\rb\r"},
      {"a\rb\n", 2, 2, "a\r\rb\n"},         {"a\nb\r", 4, 4, "a\nb\r\r\n"},
      {"a\r\nb\nc", 0, 6, "\r\n"},          {"a\n\r\n", 2, 2, "a\n\n\r\n"},
  };
  for (const Enter& enter : enters) {
    Document document = Document::from_bytes(Encoding::kUtf8, enter.bytes);
    Editor editor(document);
    (void)editor.replace(enter.begin, enter.end, typed_line_break(document, enter.begin, enter.end),
                         EditKind::kTyping);
    EXPECT_EQ(document.text(0, document.size_bytes()), enter.typed)
        << ::testing::PrintToString(enter.bytes);
  }
}

// Every Enter, wherever it goes and whatever it replaces in a text of CRs, LFs and letters, ends
// the text before it in a line of its own and starts the text after it on a new one: the lines are
// those of the two parts apart.
TEST(EditorLineBreak, EnterAlwaysAddsOneLine) {
  const char alphabet[] = {'a', '\r', '\n'};
  for (std::size_t size = 0; size <= 4; ++size) {
    std::size_t texts = 1;
    for (std::size_t i = 0; i < size; ++i) {
      texts *= 3;
    }
    for (std::size_t code = 0; code < texts; ++code) {
      std::string bytes;
      for (std::size_t i = 0, rest = code; i < size; ++i, rest /= 3) {
        bytes += alphabet[rest % 3];
      }
      for (std::size_t begin = 0; begin <= size; ++begin) {
        for (std::size_t end = begin; end <= size; ++end) {
          Document document = Document::from_bytes(Encoding::kUtf8, bytes);
          if (!document.is_char_boundary(begin) || !document.is_char_boundary(end)) {
            continue;  // inside a CRLF
          }
          const std::size_t apart =
              Document::from_bytes(Encoding::kUtf8, bytes.substr(0, begin)).line_count() +
              Document::from_bytes(Encoding::kUtf8, bytes.substr(end)).line_count();
          Editor editor(document);
          (void)editor.replace(begin, end, typed_line_break(document, begin, end),
                               EditKind::kTyping);
          EXPECT_EQ(document.line_count(), apart)
              << ::testing::PrintToString(bytes) << " [" << begin << ", " << end << ")";
        }
      }
    }
  }
}

}  // namespace
}  // namespace filemap::editing
