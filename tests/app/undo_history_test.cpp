// Undo through the keys, over the memo's one history: a file shown starts a history of its own,
// as a Win32 edit control forgets its history when given its whole text (undo would otherwise
// bring back text the file never had); a case conversion is a step that undo takes back exactly.

#include <gdk/gdkkeysyms.h>

#include "form_harness.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

using UndoHistory = FormTest;

TEST_F(UndoHistory, AShownFileStartsTheHistoryAndCaseIsUndoneToTheExactBytes) {
  ASSERT_TRUE(focus_window(*form));
  form->Memo1->view().grab_focus();
  type_text(*form, "typed before any file");
  ASSERT_TRUE(form->Memo1->document().can_undo())
      << "typing is undoable, or this test shows nothing";

  // windows-1251, with letters of both cases and bytes no conversion touches.
  const std::string file = "the File's \xE0\xC1\xE2 text\r\n\x01";
  show_file(folder.write("shown.txt", file));
  ASSERT_EQ(form->Memo1->document().text(0, form->Memo1->document().size_bytes()), file);
  EXPECT_FALSE(form->Memo1->document().can_undo()) << "after the file is shown";
  form->Memo1->view().grab_focus();
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_EQ(form->Memo1->document().text(0, form->Memo1->document().size_bytes()), file);

  click(*form->Button5);
  ASSERT_EQ(memo_text(), "THE FILE'S АБВ TEXT\r\n\x01");
  form->Memo1->view().grab_focus();
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_EQ(form->Memo1->document().text(0, form->Memo1->document().size_bytes()), file);
  EXPECT_EQ(memo_text(), "the File's аБв text\r\n\x01");
  press_key(*form, GDK_KEY_z, kControl | kShift);
  EXPECT_EQ(memo_text(), "THE FILE'S АБВ TEXT\r\n\x01");
}

}  // namespace
}  // namespace filemap::app::testing
