// A file's text, or a paste, that the machine has no memory to back: the form says "Out of
// memory." and the memo keeps its text, where the kernel's OOM killer would have ended the
// program once the pages were touched. The available memory is told by the test.
#include <gdk/gdkkeysyms.h>

#include <string>

#include "form_harness.h"
#include "memory/available_memory.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string lines_of(std::size_t length) {
  std::string text;
  while (text.size() < length) {
    text += "Строка текста: many words of a line, 0123456789\n";
  }
  return text;
}

using MachineShortOfMemory = FormTest;

TEST_F(MachineShortOfMemory, AFileItCannotHoldIsOutOfMemoryAndTheTextStays) {
  open(folder.write("long.txt", lines_of(8 * kMiB)));
  click(*form->Button3);
  form->Memo1->set_document(document::Document::from_bytes(text::Encoding::kUtf8, "before"));
  {
    const memory::AvailableMemoryForTests told(memory::kAvailableMargin + 4 * kMiB);
    click(*form->Button4);
    // A text this long is read in part, its rest on another thread after the first frame.
    ASSERT_TRUE(run_until([] { return !message_boxes().empty(); }));
  }
  expect_box("Out of memory.", kErrorIcon);
  EXPECT_EQ(memo_text(), "before");
}

TEST_F(MachineShortOfMemory, APasteItCannotHoldIsOutOfMemoryAndTheTextStays) {
  form->Memo1->set_view_choice(TMemo::only(TMemo::ViewKind::kLarge));
  form->Memo1->set_document(document::Document::from_bytes(text::Encoding::kUtf8, "before"));
  ASSERT_TRUE(focus_window(*form));
  form->Memo1->view().grab_focus();
  form->Memo1->get_clipboard()->set_text(lines_of(8 * kMiB));
  {
    const memory::AvailableMemoryForTests told(memory::kAvailableMargin + 4 * kMiB);
    press_key(*form, GDK_KEY_v, kControl);
    ASSERT_TRUE(run_until([] { return !message_boxes().empty(); }));
  }
  expect_box("Out of memory.", kErrorIcon);
  EXPECT_EQ(memo_text(), "before");
}

}  // namespace
}  // namespace filemap::app::testing
