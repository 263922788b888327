// A long paste into the own view from another program (xclip owning the clipboard or the
// primary selection) and from the program's own copy: the bytes arrive exact, and what the user
// does after the paste (keys, a button) comes after it, as the user did it.
#include <gdk/gdkkeysyms.h>

#include <set>
#include <string>

#include "form_harness.h"
#include "tests/support/x_selection.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::app::testing {
namespace {

// Well past what one X request carries, so that it comes in many parts (INCR).
constexpr std::size_t kPastedSize = std::size_t{24} << 20;

// UTF-8 Cyrillic lines, CRLF and lone LF line ends.
std::string pasted_text() {
  std::string text;
  text.reserve(kPastedSize + 64);
  for (int i = 0; text.size() < kPastedSize; ++i) {
    text += "Строка " + std::to_string(i) + " of the pasted text" + (i % 3 == 0 ? "\n" : "\r\n");
  }
  return text;
}

std::string upper(std::string text) {
  text::to_upper(text, text::Encoding::kUtf8);
  return text;
}

class Paste : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    form->Memo1->set_view_choice(TMemo::only(TMemo::ViewKind::kLarge));
    form->Memo1->set_text("before");
    ASSERT_TRUE(focus_window(*form));
    form->Memo1->view().grab_focus();
    ASSERT_TRUE(run_until([this] { return form->Memo1->view().get_width() > 0; }));
  }

  [[nodiscard]] std::string bytes() const {
    return form->Memo1->document().text(0, form->Memo1->document().size_bytes());
  }
  // Until GDK knows another program to offer UTF-8 text on the clipboard or the selection.
  [[nodiscard]] static bool offered_by_another(const Glib::RefPtr<Gdk::Clipboard>& clipboard) {
    return run_until([&] {
      return !gdk_clipboard_is_local(clipboard->gobj()) &&
             gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(clipboard->gobj()),
                                                   "text/plain;charset=utf-8");
    });
  }
  void click_middle_of(Gtk::Widget& widget) {
    click_at(*form, widget, {widget.get_width() / 2.0, widget.get_height() / 2.0});
  }
};

// Ctrl+V, a key and a case button right after it: the paste, then the key, then upper case.
TEST_F(Paste, AnotherProgramsLongTextArrivesExactBeforeWhatFollowsIt) {
  const std::string text = pasted_text();
  const filemap::testing::XSelectionOwner owner("clipboard", folder.write("pasted.txt", text));
  ASSERT_TRUE(owner.started());
  ASSERT_TRUE(offered_by_another(form->Memo1->view().get_clipboard()));
  press_key(*form, GDK_KEY_End, kControl);
  press_key(*form, GDK_KEY_v, kControl);
  type_text(*form, "z");
  click_middle_of(*form->Button5);
  const std::string expected = upper("before" + text + "z");
  ASSERT_TRUE(run_until([&] {
    return !form->Memo1->busy() && form->Memo1->document().size_bytes() == expected.size();
  }));
  EXPECT_TRUE(bytes() == expected) << bytes().substr(0, 40);
  // The paste is one undo step, apart from the key after it and the case button.
  form->Memo1->view().grab_focus();
  press_key(*form, GDK_KEY_z, kControl);
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_TRUE(bytes() == "before" + text);
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_EQ(bytes(), "before");
}

// A middle click pastes another program's primary selection where it clicks; the keys after it
// go after the pasted text.
TEST_F(Paste, AMiddleClickPastesAnotherProgramsSelectionBeforeTheKeysAfterIt) {
  const std::string text = pasted_text();
  const filemap::testing::XSelectionOwner owner("primary", folder.write("pasted.txt", text));
  ASSERT_TRUE(owner.started());
  ASSERT_TRUE(offered_by_another(form->Memo1->view().get_primary_clipboard()));
  click_at(*form, form->Memo1->view(), {2, 2}, Button::kMiddle);
  type_text(*form, "z");
  ASSERT_TRUE(run_until([&] { return bytes().size() == text.size() + 7; }));
  EXPECT_TRUE(bytes() == text + "zbefore") << bytes().substr(0, 40);
}

// The program's own copy of a long text pasted into it: the same bytes again, at once, the
// pieces shared; the key after it goes after it.
TEST_F(Paste, TheProgramsOwnCopyPastesAtOnce) {
  form->Memo1->set_text(pasted_text());
  const std::string text = bytes();
  const document::Document& document = form->Memo1->document();
  std::set<const char*> pieces;
  document.for_each_piece(0, text.size(),
                          [&](std::string_view piece) { pieces.insert(piece.data()); });
  press_key(*form, GDK_KEY_a, kControl);
  press_key(*form, GDK_KEY_c, kControl);
  press_key(*form, GDK_KEY_End, kControl);
  press_key(*form, GDK_KEY_v, kControl);
  type_text(*form, "z");
  EXPECT_TRUE(bytes() == text + text + "z");
  std::size_t copied = 0;
  document.for_each_piece(text.size(), 2 * text.size(), [&](std::string_view piece) {
    copied += pieces.count(piece.data()) == 0 ? 1 : 0;
  });
  EXPECT_EQ(copied, 0U) << "pieces of the paste that are copies";
}

}  // namespace
}  // namespace filemap::app::testing
