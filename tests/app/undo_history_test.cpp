// A whole new text in the memo (a file shown, a case button's result) leaves no undo history, as
// a Win32 edit control forgets it when given its whole text: the history would otherwise hold a
// copy of the file, and undo would bring back text the file never had.

#include "form_harness.h"

namespace filemap::app::testing {
namespace {

using UndoHistory = FormTest;

bool can_undo(TMemo& memo) {
  return gtk_text_buffer_get_can_undo(memo.get_buffer()->gobj()) != FALSE;
}

void undo(TMemo& memo) {
  gtk_text_buffer_undo(memo.get_buffer()->gobj());
}

TEST_F(UndoHistory, AWholeNewTextLeavesNothingToUndo) {
  TMemo& memo = *form->Memo1;
  memo.get_buffer()->insert_at_cursor("typed before any file");
  ASSERT_TRUE(can_undo(memo)) << "typing is undoable, or this test shows nothing";

  show_file(folder.write("shown.txt", "the file's text\n"));
  ASSERT_EQ(memo_text(), "the file's text\n");
  EXPECT_FALSE(can_undo(memo)) << "after the file is shown";
  undo(memo);
  EXPECT_EQ(memo_text(), "the file's text\n");

  click(*form->Button5);
  ASSERT_EQ(memo_text(), "THE FILE'S TEXT\n");
  EXPECT_FALSE(can_undo(memo)) << "after upper case";
  undo(memo);
  EXPECT_EQ(memo_text(), "THE FILE'S TEXT\n");
}

}  // namespace
}  // namespace filemap::app::testing
