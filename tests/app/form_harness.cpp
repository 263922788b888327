/*
 * Pastes through the clipboard and real keys, then waits for the memo's text to change.
 */
#include "form_harness.h"

#include <gdk/gdkkeysyms.h>

namespace filemap::app::testing {

void FormTest::paste_at_end(const std::string& utf8) {
  ASSERT_TRUE(focus_window(*form));
  form->Memo1->view().grab_focus();
  form->Memo1->get_clipboard()->set_text(utf8);
  press_key(*form, GDK_KEY_End, kControl);
  // Taken before Ctrl+V, or a quick paste would go unnoticed.
  const std::string before = memo_text();
  press_key(*form, GDK_KEY_v, kControl);
  ASSERT_TRUE(run_until([&] { return memo_text() != before; }));
}

}  // namespace filemap::app::testing
