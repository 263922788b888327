// Typing into the large view through real key events: the document gets exactly the bytes the
// keys mean, in its own encoding, and undo takes typing back as GTK's view groups it.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/memo/memo_window.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

// Modifiers default to none, so {GDK_KEY_End} in the table is a plain press.
struct Key {
  unsigned keysym;
  unsigned modifiers = kNoModifier;
};

// One row of the table below: the text a window opens with, the keys pressed in it, the characters
// typed after them, and the text expected at the end.
struct Typing {
  const char* name;
  Encoding encoding;
  // Raw bytes in the row's encoding, as is after; typed is UTF-8 whatever the encoding. So in the
  // windows-1251 row the two bytes D0 B6 typed arrive as the single byte E6, and the character
  // that encoding cannot hold arrives as "?".
  std::string before;
  std::vector<Key> keys;
  std::string typed;  // typed after the keys
  std::string after;
};

// The rows count on the caret starting at offset 0, and those that need it elsewhere move it
// first. With "a\r\nb", Right goes from 0 to 1 and then over both bytes of the CRLF to 3, so X
// lands before b; a caret that stopped inside the pair would split it.
TEST(Editing, KeysChangeTheBytesExactly) {
  const std::vector<Typing> cases = {
      {"utf-8 letters", Encoding::kUtf8, "", {}, "ab\xD0\xB6", "ab\xD0\xB6"},
      {"windows-1251 letters and what it cannot hold",
       Encoding::kWindows1251,
       "x",
       {{GDK_KEY_End}},
       "\xD0\xB6\xE4\xB8\xAD",
       "x\xE6?"},
      {"utf-8 keeps what windows-1251 cannot",
       Encoding::kUtf8,
       "",
       {},
       "\xE4\xB8\xAD",
       "\xE4\xB8\xAD"},
      {"right steps over CRLF as one",
       Encoding::kUtf8,
       "a\r\nb",
       {{GDK_KEY_Right}, {GDK_KEY_Right}},
       "X",
       "a\r\nXb"},
      {"backspace takes CRLF as one",
       Encoding::kWindows1251,
       "a\r\nb",
       {{GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_BackSpace}},
       "",
       "ab"},
      {"left steps back over CRLF",
       Encoding::kUtf8,
       "a\r\nb",
       {{GDK_KEY_End, kControl}, {GDK_KEY_Left}, {GDK_KEY_Left}},
       "X",
       "aX\r\nb"},
      {"right steps over a multi-byte character",
       Encoding::kUtf8,
       "\xD0\xB6z",
       {{GDK_KEY_Right}, {GDK_KEY_Delete}},
       "",
       "\xD0\xB6"},
      {"backspace takes a multi-byte character",
       Encoding::kUtf8,
       "z\xE2\x82\xAC",
       {{GDK_KEY_End}, {GDK_KEY_BackSpace}},
       "",
       "z"},
      {"enter inserts LF",
       Encoding::kWindows1251,
       "ab",
       {{GDK_KEY_End}, {GDK_KEY_Return}},
       "",
       "ab\n"},
      {"ctrl+tab inserts a tab, tab does not",
       Encoding::kUtf8,
       "ab",
       {{GDK_KEY_Tab, kControl}, {GDK_KEY_Tab}},
       "",
       "\tab"},
      {"ctrl+shift+tab types nothing: it moves the focus back",
       Encoding::kUtf8,
       "ab",
       {{GDK_KEY_Tab, kControl | kShift}},
       "",
       "ab"},
      {"ctrl+backspace deletes a word",
       Encoding::kUtf8,
       "one two",
       {{GDK_KEY_End}, {GDK_KEY_BackSpace, kControl}},
       "",
       "one "},
      {"ctrl+delete deletes a word",
       Encoding::kUtf8,
       "one two",
       {{GDK_KEY_Delete, kControl}},
       "",
       " two"},
      {"ctrl+right moves by word",
       Encoding::kUtf8,
       "one two",
       {{GDK_KEY_Right, kControl}},
       "X",
       "oneX two"},
      {"typing replaces the selection",
       Encoding::kUtf8,
       "one two",
       {{GDK_KEY_Right, kShift}, {GDK_KEY_Right, kShift}},
       "X",
       "Xe two"},
      {"shift+ctrl+left selects a word back",
       Encoding::kUtf8,
       "one two",
       {{GDK_KEY_End}, {GDK_KEY_Left, kShift | kControl}, {GDK_KEY_Delete}},
       "",
       "one "},
      {"up and down keep the column",
       Encoding::kUtf8,
       "abcd\nx\nabcd",
       {{GDK_KEY_Right}, {GDK_KEY_Right}, {GDK_KEY_Down}, {GDK_KEY_Down}},
       "X",
       "abcd\nx\nabXcd"},
      {"a dead key composes with the letter after it",
       Encoding::kUtf8,
       "",
       {{GDK_KEY_dead_acute}},
       "e",
       "\xC3\xA9"},
      {"a composed letter windows-1251 cannot hold",
       Encoding::kWindows1251,
       "",
       {{GDK_KEY_dead_acute}},
       "e",
       "?"},
      {"home and end of the row",
       Encoding::kUtf8,
       "ab\ncd",
       {{GDK_KEY_Down}, {GDK_KEY_End}},
       "X",
       "ab\ncdX"},
  };
  for (const Typing& typing : cases) {
    // A window for each row, so that no caret, selection or half-composed character is left over
    // from the row before.
    MemoWindow memo(typing.encoding, typing.before);
    // The keys must come before the typed text: they place the caret or make the selection it goes
    // to, and a dead key waits for the letter that follows it.
    for (const Key& key : typing.keys) {
      memo.key(key.keysym, key.modifiers);
    }
    memo.type(typing.typed);
    // A row that fails does not stop the loop, so the name says which one it was.
    EXPECT_EQ(memo.bytes(), typing.after) << typing.name;
  }
}

TEST(Editing, UndoTakesTypingBackWordByWordAndRedoPutsItBack) {
  MemoWindow memo(Encoding::kUtf8, "");
  memo.type("ab cd");
  // One undo takes back the second word with the space before it, " cd", and leaves the caret at
  // the end of "ab", offset 2, with nothing selected.
  memo.key(GDK_KEY_z, kControl);
  EXPECT_EQ(memo.bytes(), "ab");
  EXPECT_EQ(memo.view.selection(), (Selection{2, 2}));
  memo.key(GDK_KEY_z, kControl | kShift);
  EXPECT_EQ(memo.bytes(), "ab cd");
  // As in GTK's view, typing goes on in the step where it left off, however the caret came back.
  memo.type("x");
  memo.key(GDK_KEY_Left);
  memo.key(GDK_KEY_Right);
  memo.type("y");
  // A single undo removes both x and y, though the caret moved between them, and stops at "ab cd":
  // what was typed after the redo is a step of its own.
  memo.key(GDK_KEY_z, kControl);
  EXPECT_EQ(memo.bytes(), "ab cd");
  // Ctrl+Y redoes as Ctrl+Shift+Z does above, and brings both letters back together.
  memo.key(GDK_KEY_y, kControl);
  EXPECT_EQ(memo.bytes(), "ab cdxy");
}

TEST(Editing, SelectAllAndDeleteEmptyTheText) {
  MemoWindow memo(Encoding::kWindows1251, "\xE0\xE1\r\n\xE2");
  memo.key(GDK_KEY_a, kControl);
  // Offsets count bytes, not characters: two letters, CR, LF and a letter make 5.
  EXPECT_EQ(memo.view.selection(), (Selection{0, 5}));
  memo.key(GDK_KEY_Delete);
  EXPECT_EQ(memo.bytes(), "");
  // The deletion is one step, so one undo restores all five bytes, the CRLF among them.
  memo.key(GDK_KEY_z, kControl);
  EXPECT_EQ(memo.bytes(), "\xE0\xE1\r\n\xE2");
}

}  // namespace
}  // namespace filemap::memo::testing
