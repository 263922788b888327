// Memo1 where a character is more than one byte or one of the text's line breaks is two: typing
// over a selection between a lone CR and a lone LF, a lone CR and a lone LF that an edit brings
// together, the caret after undoing a case conversion that changed only part of a character, and
// Enter in a text whose line breaks are CRLF or CR, or beside a lone CR or LF.

#include <string>
#include <vector>

#include "memo_behaviour.h"
#include "tests/support/logged_warnings.h"

namespace filemap::app::testing {
namespace {

using MemoBoundaries = MemoBehaviour;

// Taking away the Q would make the CR and the LF one line break: what is typed goes between them
// all the same, and is one step with what is typed after it.
TEST_P(MemoBoundaries, TypingOverASelectionBetweenALoneCrAndALoneLf) {
  const std::string file = "\rQ\nline";
  show(file);
  press(GDK_KEY_Home, kControl);
  press(GDK_KEY_Right);
  press(GDK_KEY_Right, kShift);
  type("y");
  EXPECT_EQ(bytes(), "\ry\nline");
  type("z");
  EXPECT_EQ(bytes(), "\ryz\nline");
  press(GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), file);
  press(GDK_KEY_z, kControl | kShift);
  EXPECT_EQ(bytes(), "\ryz\nline");
}

// A deletion that leaves a lone CR just before a lone LF makes one line break of the two, as a file
// read anew shows it: the text's last line is drawn where it is drawn for those bytes read anew,
// the caret goes after the break, a case button then keeps it there and logs nothing, and what is
// typed next follows the break.
TEST_P(MemoBoundaries, ACrAndAnLfThatAnEditBringsTogetherAreOneLineBreak) {
  struct Meeting {
    const char* name;
    std::string file;
    std::vector<Key> keys;  // from the text's start
    std::string joined;
    std::string typed;  // after the keys, the case button and an x
  };
  const Meeting meetings[] = {
      {"Backspace between them",
       "a\rQ\nb",
       {{GDK_KEY_Down}, {GDK_KEY_Right}, {GDK_KEY_BackSpace}},
       "a\r\nb",
       "A\r\nxB"},
      {"Delete between them", "a\rQ\nb", {{GDK_KEY_Down}, {GDK_KEY_Delete}}, "a\r\nb", "A\r\nxB"},
  };
  // Where the caret is drawn at the text's end, from the text's top.
  const auto last_line_top = [this] {
    press(GDK_KEY_End, kControl);
    EXPECT_TRUE(settle_frames());
    const auto caret = form->Memo1->caret_rectangle();
    return caret ? scroll()->get_value() + caret->get_y() : -1;
  };
  for (const Meeting& meeting : meetings) {
    SCOPED_TRACE(meeting.name);
    show(meeting.joined);
    const double read_anew = last_line_top();
    show(meeting.file);
    press(meeting.keys);
    ASSERT_EQ(bytes(), meeting.joined);
    EXPECT_EQ(last_line_top(), read_anew);

    show(meeting.file);
    filemap::testing::take_logged_warnings();
    press(meeting.keys);
    click(*form->Button5);
    ASSERT_TRUE(settle_frames());
    for (const auto& message : filemap::testing::take_logged_warnings()) {
      ADD_FAILURE() << "logged: " << message.domain << ": " << message.text;
    }
    focus_memo();
    type("x");
    EXPECT_EQ(bytes(), meeting.typed);
  }
}

// A letter whose other case differs only in an early byte: the case button changes part of the
// character, and its undo reports only that part; the caret goes after the whole character.
TEST_P(MemoBoundaries, TypingAfterTheUndoOfACaseButtonThatChangedPartOfACharacter) {
  struct Letter {
    const char* name;
    std::string lower;
  };
  const Letter letters[] = {
      {"greek omicron with tonos, CF 8C / CE 8C", "\xCF\x8C"},
      {"georgian an, E1 83 90 / E1 B2 90", "\xE1\x83\x90"},
  };
  for (const Letter& letter : letters) {
    SCOPED_TRACE(letter.name);
    const std::string file = letter.lower + " 1\n";
    show(file);
    click(*form->Button5);
    ASSERT_NE(bytes(), file);
    ASSERT_EQ(bytes().size(), file.size());
    focus_memo();
    press(GDK_KEY_z, kControl);
    ASSERT_EQ(bytes(), file);
    type("x");
    EXPECT_EQ(bytes(), letter.lower + "x 1\n");
  }
}

// Enter, keypad Enter and Ctrl+Enter type the text's own line break, its first one, so that a
// file keeps one kind of line end; a text with none gets LF. What is pasted keeps its own bytes,
// and an Enter the input method takes types no line break.
TEST_P(MemoBoundaries, EnterTypesTheTextsOwnLineBreak) {
  struct Text {
    const char* name;
    std::string file;
    std::string typed;  // after the keys at the end
  };
  const Text texts[] = {
      {"CRLF", "a\r\nb\nc", "\r\nx\r\n\r\ny"},
      {"CR", "a\rb\r\n", "\rx\r\ry"},
      {"LF", "a\nb\r\n", "\nx\n\ny"},
      {"none", "ab", "\nx\n\ny"},
  };
  for (const Text& text : texts) {
    SCOPED_TRACE(text.name);
    show(text.file);
    press(GDK_KEY_End, kControl);
    press(GDK_KEY_Return);
    type("x");
    press(GDK_KEY_KP_Enter);
    press(GDK_KEY_Return, kControl);
    type("y");
    EXPECT_EQ(bytes(), text.file + text.typed);
  }
  show("a\r\nb");
  paste_at_end("\np\n");
  EXPECT_EQ(bytes(), "a\r\nb\np\n");
  // While the input method composes, Enter is its own: it ends the character by its code.
  press(GDK_KEY_U, kControl | kShift);
  type("41");
  press(GDK_KEY_Return);
  EXPECT_EQ(bytes(), "a\r\nb\np\nA");
}

// Enter over a selection types the line break of the text as it was, even when the selection
// takes the first line break with it.
TEST_P(MemoBoundaries, EnterOverASelectionTypesTheLineBreakOfTheTextBefore) {
  struct Selected {
    const char* name;
    std::string file;
    std::vector<Key> keys;  // from the text's start
    std::string typed;
  };
  const Selected cases[] = {
      {"the whole text", "a\r\nb\nc", {{GDK_KEY_a, kControl}}, "\r\n"},
      {"the first line", "ab\r\nc\nd", {{GDK_KEY_Down, kShift}}, "\r\nc\nd"},
  };
  for (const Selected& selected : cases) {
    SCOPED_TRACE(selected.name);
    show(selected.file);
    press(selected.keys);
    press(GDK_KEY_Return);
    EXPECT_EQ(bytes(), selected.typed);
  }
}

// Enter always starts a new line: where the text's own break would join a lone CR before it or a
// lone LF after it into one break, it types CRLF, which joins neither; the view draws the lines
// the document has, and the save writes those bytes.
TEST_P(MemoBoundaries, EnterAlwaysStartsANewLine) {
  struct Enter {
    const char* name;
    std::string file;
    std::vector<Key> keys;  // from the text's start, Enter last
    std::string typed;
  };
  const Enter enters[] = {
      {"a CR text, before an LF",
       "x\ry\n",
       {{GDK_KEY_Down}, {GDK_KEY_End}, {GDK_KEY_Return}},
       "x\ry\r\n\n"},
      {"an LF text, after a CR",
       "a\nb\rc",
       {{GDK_KEY_Down}, {GDK_KEY_Down}, {GDK_KEY_Return}},
       "a\nb\r\r\nc"},
      {"a CR text, over a selection before an LF",
       "a\rQ\nb",
       {{GDK_KEY_Down}, {GDK_KEY_Right, kShift}, {GDK_KEY_Return}},
       "a\r\r\n\nb"},
      {"an LF text, over a selection after a CR",
       "a\nb\rQc",
       {{GDK_KEY_Down}, {GDK_KEY_Down}, {GDK_KEY_Right, kShift}, {GDK_KEY_Return}},
       "a\nb\r\r\nc"},
  };
  // Where the caret is drawn at the text's end, from the text's top.
  const auto last_line_top = [this] {
    press(GDK_KEY_End, kControl);
    EXPECT_TRUE(settle_frames());
    const auto caret = form->Memo1->caret_rectangle();
    return caret ? scroll()->get_value() + caret->get_y() : -1;
  };
  for (const Enter& enter : enters) {
    SCOPED_TRACE(enter.name);
    show(enter.typed);
    const double read_anew = last_line_top();
    const std::string path = folder.write("enter.txt", enter.file);
    show_file(path);
    focus_memo();
    const std::size_t lines = form->Memo1->document().line_count();
    press(GDK_KEY_Home, kControl);
    press(enter.keys);
    ASSERT_EQ(bytes(), enter.typed);
    EXPECT_EQ(form->Memo1->document().line_count(), lines + 1);
    EXPECT_EQ(last_line_top(), read_anew);
    click(*form->Button6);
    EXPECT_EQ(read_file(path), enter.typed);
  }
}

// A windows-1251 file with CRLF line ends, a line typed into it, saved: the file's bytes are the
// old ones and the new line with CRLF, nothing else.
TEST_P(MemoBoundaries, ALineTypedIntoACrlfFileIsSavedWithCrlf) {
  const std::string file = "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0\r\n";
  const std::string path = folder.write("crlf.txt", file);
  show_file(path);
  ASSERT_EQ(form->Memo1->document().encoding(), text::Encoding::kWindows1251);
  focus_memo();
  press(GDK_KEY_End, kControl);
  type("new");
  press(GDK_KEY_Return);
  type("line");
  click(*form->Button6);
  EXPECT_EQ(read_file(path), file + "new\r\nline");
}

INSTANTIATE_TEST_SUITE_P(Views, MemoBoundaries,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
