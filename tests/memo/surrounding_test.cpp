// The text around the caret that input methods read (for reconversion, for their guesses) and
// delete, asked of the large view's input method context as an input method asks it: UTF-8 of
// the caret's line whatever the document's encoding, bounded in a long line; deletions in
// characters from the caret, one undo step, never inside a CRLF.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/memo/memo_window.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using text::Encoding;

struct Surrounding {
  std::string text;
  int cursor = -1;
  int anchor = -1;
};

Surrounding surrounding(MemoWindow& memo) {
  char* text = nullptr;
  Surrounding got;
  if (gtk_im_context_get_surrounding_with_selection(memo.text().input_method(), &text, &got.cursor,
                                                    &got.anchor) == FALSE) {
    ADD_FAILURE() << "the view gave the input method no surrounding text";
  }
  got.text = text != nullptr ? text : "";
  g_free(text);
  return got;
}

// Where a position given in UTF-8 bytes of `utf8` lies in the document's encoding.
std::size_t stored(std::string_view utf8, std::size_t position, Encoding encoding) {
  return text::encode(utf8.substr(0, position), encoding).size();
}

const Encoding kEncodings[] = {Encoding::kUtf8, Encoding::kWindows1251};

std::string name_of(Encoding encoding) {
  return encoding == Encoding::kUtf8 ? "UTF-8" : "windows-1251";
}

struct RetrieveCase {
  const char* name;
  std::string text;    // UTF-8
  std::string anchor;  // the text before the anchor
  std::string caret;   // the text before the caret
  std::string seen;    // what the input method sees
  int cursor;          // in UTF-8 bytes of `seen`
  int anchor_index;
};

TEST(Surrounding, TheInputMethodSeesTheCaretsLineInUtf8) {
  const std::string text = "первая\r\nвторая строка\nтретья";
  const RetrieveCase cases[] = {
      {"in a line", text, "первая\r\nвторая", "первая\r\nвторая", "вторая строка", 12, 12},
      {"a selection within it", text, "первая\r\nвторая ", "первая\r\nвторая строка",
       "вторая строка", 25, 13},
      {"a selection over lines, made backwards", text, "первая\r\nвто", "пер",
       "первая\r\nвторая строка", 6, 20},
      {"at the start", text, "", "", "первая", 0, 0},
      {"at a line's end, before its CRLF", text, "первая", "первая", "первая", 12, 12},
      {"at the end", text, text, text, "третья", 12, 12},
      {"in an empty line", "a\n\nb", "a\n", "a\n", "", 0, 0},
  };
  for (const Encoding encoding : kEncodings) {
    for (const RetrieveCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + name_of(encoding));
      MemoWindow memo(encoding, text::encode(c.text, encoding));
      memo.view.select(
          {stored(c.text, c.anchor.size(), encoding), stored(c.text, c.caret.size(), encoding)});
      const Surrounding got = surrounding(memo);
      EXPECT_EQ(got.text, c.seen);
      EXPECT_EQ(got.cursor, c.cursor);
      EXPECT_EQ(got.anchor, c.anchor_index);
    }
  }
}

// A line of megabytes is not decoded for a key press: the input method sees a window of it
// around the caret, and of a selection as far as that window goes.
TEST(Surrounding, InALongLineTheInputMethodSeesAWindowAroundTheCaret) {
  std::string line;
  while (line.size() < 200'000) {
    line += "слово" + std::to_string(line.size()) + " ";
  }
  const std::size_t caret = line.find(' ', line.size() / 2) + 1;
  for (const Encoding encoding : kEncodings) {
    SCOPED_TRACE(name_of(encoding));
    MemoWindow memo(encoding, text::encode(line, encoding));
    const std::size_t at = stored(line, caret, encoding);
    memo.view.select({at, at});
    Surrounding got = surrounding(memo);
    ASSERT_GE(got.cursor, 0);
    const auto cursor = static_cast<std::size_t>(got.cursor);
    EXPECT_LT(got.text.size(), std::size_t{64} << 10);
    EXPECT_GT(cursor, std::size_t{1000});
    EXPECT_GT(got.text.size() - cursor, std::size_t{1000});
    EXPECT_EQ(got.anchor, got.cursor);
    EXPECT_EQ(line.substr(caret - cursor, got.text.size()), got.text);

    // All of it selected, the caret at the end: the selection's end, as far as the window goes.
    memo.view.select({0, memo.document.size_bytes()});
    got = surrounding(memo);
    EXPECT_LT(got.text.size(), std::size_t{64} << 10);
    EXPECT_EQ(got.cursor, static_cast<int>(got.text.size()));
    ASSERT_GE(got.anchor, 0);
    EXPECT_LT(got.anchor, got.cursor - 1000);
    EXPECT_TRUE(line.ends_with(got.text));
  }
}

struct DeleteCase {
  const char* name;
  std::string text;   // UTF-8
  std::string caret;  // the text before the caret
  int offset;         // characters from the caret
  int n_chars;
  std::string after;
  std::string caret_after;  // the text before the caret after it
};

TEST(Surrounding, TheInputMethodDeletesCharactersAroundTheCaretAsOneUndoStep) {
  const DeleteCase cases[] = {
      {"before the caret", "абвгд", "абв", -2, 2, "агд", "а"},
      {"after it", "абвгд", "аб", 1, 2, "абв", "аб"},
      {"over it", "абвгд", "аб", -1, 3, "ад", "а"},
      {"past the text's ends", "абвгд", "аб", -5, 20, "", ""},
      {"a CRLF before the caret whole", "ab\r\ncd", "ab\r\n", -1, 1, "abcd", "ab"},
      {"a CRLF's CR whole", "ab\r\ncd", "ab\r\n", -2, 1, "abcd", "ab"},
      {"a CRLF after the caret whole", "ab\r\ncd", "ab", 0, 1, "abcd", "ab"},
      {"a CRLF's LF whole", "ab\r\ncd", "ab", 1, 1, "abcd", "ab"},
      {"nothing", "абв", "а", 0, 0, "абв", "а"},
  };
  for (const Encoding encoding : kEncodings) {
    for (const DeleteCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + name_of(encoding));
      const std::string bytes = text::encode(c.text, encoding);
      MemoWindow memo(encoding, bytes);
      const std::size_t at = stored(c.text, c.caret.size(), encoding);
      memo.view.select({at, at});
      EXPECT_TRUE(
          gtk_im_context_delete_surrounding(memo.text().input_method(), c.offset, c.n_chars));
      EXPECT_EQ(memo.bytes(), text::encode(c.after, encoding));
      const std::size_t caret = stored(c.after, c.caret_after.size(), encoding);
      EXPECT_EQ(memo.view.selection(), (Selection{caret, caret}));
      memo.key(GDK_KEY_z, kControl);
      EXPECT_EQ(memo.bytes(), bytes) << "one undo gives the bytes back";
    }
  }
}

TEST(Surrounding, TheInputMethodDeletesWholeMultiByteCharacters) {
  // A character of four bytes, one of three and one of two between ASCII letters.
  const std::string text = "a\U0001F600b\u20ACc\u0436d";
  MemoWindow memo(Encoding::kUtf8, text);
  memo.key(GDK_KEY_End, kControl);
  ASSERT_TRUE(gtk_im_context_delete_surrounding(memo.text().input_method(), -2, 1));
  EXPECT_EQ(memo.bytes(), "a\U0001F600b\u20ACcd");
  ASSERT_TRUE(gtk_im_context_delete_surrounding(memo.text().input_method(), -3, 1));
  EXPECT_EQ(memo.bytes(), "a\U0001F600bcd");
  ASSERT_TRUE(gtk_im_context_delete_surrounding(memo.text().input_method(), -4, 1));
  EXPECT_EQ(memo.bytes(), "abcd");
  // The surrounding text and the deletion count the same characters.
  const Surrounding seen = surrounding(memo);
  EXPECT_EQ(seen.text, "abcd");
  EXPECT_EQ(seen.cursor, 4);
  memo.key(GDK_KEY_z, kControl);
  memo.key(GDK_KEY_z, kControl);
  memo.key(GDK_KEY_z, kControl);
  EXPECT_EQ(memo.bytes(), text);
}

}  // namespace
}  // namespace filemap::memo::testing
