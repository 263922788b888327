// Memo1 with the keyboard: the bytes through map, typing and save; the caret keys, each checked
// by typing a marker where the caret went; editing keys; Tab and Ctrl+Tab.

#include "memo_behaviour.h"

namespace filemap::app::testing {
namespace {

using MemoBytes = MemoBehaviour;

// One row of the round trip. The file's bytes and the memo's text are separate fields because the
// memo can hold less than the file, and the saved result is worked out from both.
struct BytesCase {
  const char* name;
  std::string file;
  std::string text;  // what the memo holds: the file up to its first zero byte
};

// The memo keeps the file's own bytes: line ends of all three kinds, control bytes, each
// encoding's letters; a character typed at the end and the save write back exactly those bytes.
TEST_P(MemoBytes, WhatIsReadIsWhatIsSavedWithWhatWasTyped) {
  // Rows with an explicit length need it where a zero byte is inside: built from the bare literal,
  // the string "ab\0cd" would end after two bytes and the row would test nothing.
  const BytesCase cases[] = {
      {"line ends", "a\rb\nc\r\nd\n\r\r\n", "a\rb\nc\r\nd\n\r\r\n"},
      {"control bytes", std::string("\x01\x02\t\x1b\x7f x", 7),
       std::string("\x01\x02\t\x1b\x7f x", 7)},
      {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8\xA8\r\n\x88",
       "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8\xA8\r\n\x88"},
      {"UTF-8", "Привет, 世界\r\n€ ё\n", "Привет, 世界\r\n€ ё\n"},
      {"zero byte", std::string("ab\0cd", 5), "ab"},
  };
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.write(std::string(c.name) + ".txt", c.file);
    show_file(path);
    focus_memo();
    ASSERT_EQ(bytes(), c.text);
    // The caret goes behind the last byte first, so that the typed letter follows the text, even
    // where the text ends in a line break.
    press(GDK_KEY_End, kControl);
    type("x");
    EXPECT_EQ(bytes(), c.text + "x");
    // The saved length depends on both strings. For the zero byte row, "abx" covers the first
    // three of five bytes and "cd" remains, giving "abxcd". In the other rows the text is the
    // whole file, so the save makes it one byte longer; std::min keeps substr from throwing when
    // its start would lie past the file's end.
    click(*form->Button6);
    // The save writes the memo's text over the file's beginning.
    EXPECT_EQ(read_file(path),
              c.text + "x" + c.file.substr(std::min(c.file.size(), c.text.size() + 1)));
  }
}

INSTANTIATE_TEST_SUITE_P(Views, MemoBytes,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

// The expected caret is written as a marker inside the text instead of a byte offset. A caret that
// stopped inside a CRLF or a multi-byte character would make the marker split it, and the
// comparison would fail.
struct CaretCase {
  const char* name;
  std::string text;
  std::vector<Key> keys;  // from the text's start
  std::string marked;     // the text with "#" typed where the caret went
};

using MemoCaret = MemoBehaviour;

TEST_P(MemoCaret, KeysMoveTheCaretByWholeCharactersLinesAndWords) {
  // In the first row four presses pass "a", the CRLF, "б" and "€", which is seven bytes in UTF-8
  // plus line break and letter, and stop before "c". In the Down row the caret starts at column 3,
  // is held to column 2 by "ab", and returns to column 3 on the last line.
  const CaretCase cases[] = {
      {"Right steps over a CRLF and multi-byte characters",
       "a\r\nб€c",
       {{GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_Right}},
       "a\r\nб€#c"},
      {"Left steps back over them",
       "ab\r\n€d",
       {{GDK_KEY_End, kControl}, {GDK_KEY_Left}, {GDK_KEY_Left}, {GDK_KEY_Left}},
       "ab#\r\n€d"},
      {"Down keeps the column past a short line",
       "abcd\nab\nabcd",
       {{GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_Down}, {GDK_KEY_Down}},
       "abcd\nab\nabc#d"},
      {"Up keeps it too",
       "abcd\nab\nabcd",
       {{GDK_KEY_End, kControl}, {GDK_KEY_Left}, {GDK_KEY_Up}, {GDK_KEY_Up}},
       "abc#d\nab\nabcd"},
      {"End and Home", "abc\r\ndef\r\n", {{GDK_KEY_Down}, {GDK_KEY_End}}, "abc\r\ndef#\r\n"},
      {"Home goes to the line's start",
       "abc\r\ndef",
       {{GDK_KEY_End, kControl}, {GDK_KEY_Home}},
       "abc\r\n#def"},
      {"Ctrl+End and Ctrl+Home",
       "abc\ndef",
       {{GDK_KEY_End, kControl}, {GDK_KEY_Home, kControl}},
       "#abc\ndef"},
      {"Ctrl+Right goes to a word's end",
       "one two three",
       {{GDK_KEY_Right, kControl}, {GDK_KEY_Right, kControl}},
       "one two# three"},
      {"Ctrl+Left to a word's start",
       "one two three",
       {{GDK_KEY_End, kControl}, {GDK_KEY_Left, kControl}},
       "one two #three"},
  };
  for (const CaretCase& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.text);
    press(c.keys);
    type("#");
    EXPECT_EQ(bytes(), c.marked);
  }
}

TEST_P(MemoCaret, PageKeysMoveTheCaretAndTheViewAPageAtATime) {
  set(many_lines());
  ASSERT_TRUE(scrollable());
  press(GDK_KEY_Page_Down);
  // The caret is a byte offset; its line, counted from 0, is compared because the page's height in
  // lines depends on the font and the window. The bounds of 5 and 100 are therefore loose.
  const std::size_t line = form->Memo1->document().line_of_byte(selection().caret);
  EXPECT_GT(line, 5U);
  EXPECT_LT(line, 100U);
  press(GDK_KEY_Page_Down);
  EXPECT_GT(form->Memo1->document().line_of_byte(selection().caret), line);
  // The caret is checked at once, but the scroll position is waited for, since the view may follow
  // the caret in a later frame.
  EXPECT_TRUE(run_until([this] { return scroll()->get_value() > 0; }));
  press(GDK_KEY_Page_Up, kNoModifier, 3);
  EXPECT_EQ(form->Memo1->document().line_of_byte(selection().caret), 0U);
  EXPECT_TRUE(run_until([this] { return scroll()->get_value() == 0; }));
}

TEST_P(MemoCaret, TypingAtTheEndKeepsTheCaretInView) {
  set(many_lines());
  ASSERT_TRUE(scrollable());
  press(GDK_KEY_End, kControl);
  type("end");
  // The bottom of the visible page must come within one unit of the scroll range's end: with a
  // range of 1000 and a page of 200, a position of 799 is enough.
  ASSERT_TRUE(run_until([this] {
    return scroll()->get_value() + scroll()->get_page_size() >= scroll()->get_upper() - 1;
  }));
  EXPECT_EQ(bytes(), many_lines() + "end");
}

// The text's words in UTF-8 and windows-1251 alike: letters, not the punctuation beside them.
const char* const kWords = "слово, «слово» — слово";

TEST_P(MemoCaret, WordsAreLettersInEitherEncoding) {
  // From the start, the first Ctrl+Right stops before the comma and the second before the closing
  // quote. From the end, the first Ctrl+Left stops at the last word and the second just after the
  // opening quote.
  const CaretCase cases[] = {
      {"Ctrl+Right stops before punctuation",
       kWords,
       {{GDK_KEY_Right, kControl}, {GDK_KEY_Right, kControl}},
       "слово, «слово#» — слово"},
      {"Ctrl+Left stops after it",
       kWords,
       {{GDK_KEY_End, kControl}, {GDK_KEY_Left, kControl}, {GDK_KEY_Left, kControl}},
       "слово, «#слово» — слово"},
      {"'_' ends a word", "snake_case word", {{GDK_KEY_Right, kControl}}, "snake#_case word"},
  };
  // The rows are written in UTF-8, and both the input and the expected text are encoded for each
  // round. A Cyrillic letter is two bytes in UTF-8 and one in windows-1251, so the same keys must
  // cover different byte distances.
  for (const text::Encoding encoding : {text::Encoding::kUtf8, text::Encoding::kWindows1251}) {
    for (const CaretCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (encoding == text::Encoding::kUtf8 ? ", UTF-8" : ", windows-1251"));
      show(text::encode(c.text, encoding));
      press(c.keys);
      type("#");
      EXPECT_EQ(bytes(), text::encode(c.marked, encoding));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Views, MemoCaret,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

using MemoEditing = MemoBehaviour;

// Unlike the caret rows, these keys start at the text's end, so a row that edits elsewhere moves
// there first.
struct EditCase {
  const char* name;
  std::string text;
  std::vector<Key> keys;  // from the text's end
  std::string after;
};

TEST_P(MemoEditing, KeysEditByCharactersAndWords) {
  // In the row for Delete and CRLF, three presses of Left pass "d", "c" and the whole line break,
  // leaving the caret before it; one Delete then joins the lines. The word rows keep the space
  // between the words.
  const EditCase cases[] = {
      {"Enter types a line feed", "ab", {{GDK_KEY_Left}, {GDK_KEY_Return}}, "a\nb"},
      {"Backspace takes a CRLF whole", "ab\r\n", {{GDK_KEY_BackSpace}}, "ab"},
      {"and a multi-byte character", "ab€", {{GDK_KEY_BackSpace}}, "ab"},
      {"Delete takes a CRLF whole",
       "ab\r\ncd",
       {{GDK_KEY_Left}, {GDK_KEY_Left}, {GDK_KEY_Left}, {GDK_KEY_Delete}},
       "abcd"},
      {"Ctrl+Backspace takes a word", "one two", {{GDK_KEY_BackSpace, kControl}}, "one "},
      {"Ctrl+Delete takes a word", "one two", {{GDK_KEY_Home}, {GDK_KEY_Delete, kControl}}, " two"},
      {"Ctrl+Tab types a tab", "ab", {{GDK_KEY_Left}, {GDK_KEY_Tab, kControl}}, "a\tb"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.text);
    press(GDK_KEY_End, kControl);
    press(c.keys);
    EXPECT_EQ(bytes(), c.after);
  }
}

TEST_P(MemoEditing, WordKeysTakeLettersInEitherEncoding) {
  // The second press also takes the punctuation between the caret and the next word:
  // Ctrl+Backspace first removes the last word, then the middle one with the closing quote and
  // dash after it.
  const EditCase cases[] = {
      {"Ctrl+Backspace",
       kWords,
       {{GDK_KEY_BackSpace, kControl}, {GDK_KEY_BackSpace, kControl}},
       "слово, «"},
      {"Ctrl+Delete",
       kWords,
       {{GDK_KEY_Home}, {GDK_KEY_Delete, kControl}, {GDK_KEY_Delete, kControl}},
       "» — слово"},
  };
  for (const text::Encoding encoding : {text::Encoding::kUtf8, text::Encoding::kWindows1251}) {
    for (const EditCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (encoding == text::Encoding::kUtf8 ? ", UTF-8" : ", windows-1251"));
      show(text::encode(c.text, encoding));
      press(GDK_KEY_End, kControl);
      press(c.keys);
      EXPECT_EQ(bytes(), text::encode(c.after, encoding));
    }
  }
}

TEST_P(MemoEditing, TabAndShiftTabMoveTheFocusOn) {
  set("text");
  // The focus order around the memo is Button2, the memo, Button3. The text is compared at the end
  // because a Tab taken as typing would change it.
  press(GDK_KEY_Tab);
  EXPECT_EQ(form->get_focus(), form->Button3);
  press(GDK_KEY_Tab, kShift);
  EXPECT_TRUE(form->Memo1->view().has_focus());
  press(GDK_KEY_Tab, kShift);
  EXPECT_EQ(form->get_focus(), form->Button2);
  EXPECT_EQ(bytes(), "text");
}

// Ctrl+Tab belongs to the memo, which types a tab; Ctrl+Shift+Tab goes back as Shift+Tab does,
// as GTK's text view takes it.
TEST_P(MemoEditing, CtrlShiftTabMovesTheFocusBackAndTypesNothing) {
  set("text");
  press(GDK_KEY_Tab, kControl | kShift);
  EXPECT_EQ(form->get_focus(), form->Button2);
  // Plain Tab leads from Button2 back into the memo, so the backward step is tried again after the
  // focus has arrived by key.
  press(GDK_KEY_Tab);
  EXPECT_TRUE(form->Memo1->view().has_focus());
  press(GDK_KEY_Tab, kControl | kShift);
  EXPECT_EQ(form->get_focus(), form->Button2);
  EXPECT_EQ(bytes(), "text");
}

// A windows-1251 text keeps what it can hold: what it cannot becomes '?'.
TEST_P(MemoEditing, CharactersTheEncodingCannotHoldBecomeQuestionMarks) {
  // These two bytes are not valid UTF-8. Of the four characters pasted after them, three have a
  // windows-1251 byte and the Chinese one has none, so it alone turns into '?'.
  show("\xC0\xE1");
  paste_at_end("ж日\u00A0€");
  EXPECT_EQ(bytes(), "\xC0\xE1\xE6?\xA0\x88");
}

// Each editing test runs once for the small view and once for the large one, so both must give the
// same bytes and focus moves.
INSTANTIATE_TEST_SUITE_P(Views, MemoEditing,
                         ::testing::Values(TMemo::ViewKind::kSmall, TMemo::ViewKind::kLarge),
                         view_name);

}  // namespace
}  // namespace filemap::app::testing
