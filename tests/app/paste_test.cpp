// A long paste into either view from another program (xclip owning the clipboard or the primary
// selection) and from the program's own copy: the bytes arrive exact, and what the user does
// after the paste (keys, a button) comes after it, as the user did it.
#include <gdk/gdkkeysyms.h>
#include <gtkmm/textview.h>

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
    fill();
    ASSERT_TRUE(focus_window(*form));
    form->Memo1->view().grab_focus();
    ASSERT_TRUE(run_until([this] { return form->Memo1->view().get_width() > 0; }));
  }

  // The text the paste goes into, in the view it is for.
  virtual void fill() {
    form->Memo1->set_view_choice(TMemo::only(TMemo::ViewKind::kLarge));
    form->Memo1->set_text("before");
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

// GTK's view, in a text of either encoding: a paste of a few megabytes that leaves the text small
// goes into GTK's buffer, one that makes it larger than the view takes shows in the own view.
class SmallPaste : public Paste, public ::testing::WithParamInterface<text::Encoding> {
 protected:
  void fill() override {
    form->Memo1->set_document(document::Document::from_bytes(GetParam(), "before"));
  }
  [[nodiscard]] static std::string stored(const std::string& utf8) {
    return GetParam() == text::Encoding::kUtf8 ? utf8 : text::encode(utf8, GetParam());
  }
  // What GTK's view shows is what the document holds.
  void expect_view_mirrors_document() {
    auto* view = dynamic_cast<Gtk::TextView*>(&form->Memo1->view());
    ASSERT_NE(view, nullptr);
    std::string shown;
    text::append_decoded(shown, bytes(), GetParam());
    EXPECT_TRUE(view->get_buffer()->get_text().raw() == shown);
  }
};

// Pasted lines of this many bytes of UTF-8 in all.
std::string pasted_text(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "Строка " + std::to_string(i) + " of the pasted text" + (i % 3 == 0 ? "\n" : "\r\n");
  }
  return text;
}

TEST_P(SmallPaste, AnotherProgramsTextGoesIntoGtksViewBeforeTheKeysAfterItAndUndoesAsOneStep) {
  const std::string text = pasted_text(std::size_t{3} << 20);
  const filemap::testing::XSelectionOwner owner("clipboard", folder.write("pasted.txt", text));
  ASSERT_TRUE(owner.started());
  ASSERT_TRUE(offered_by_another(form->Memo1->view().get_clipboard()));
  press_key(*form, GDK_KEY_End, kControl);
  press_key(*form, GDK_KEY_v, kControl);
  type_text(*form, "z");
  click_middle_of(*form->Button5);
  ASSERT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kSmall);
  const std::string expected = stored(upper("before" + text + "z"));
  ASSERT_TRUE(run_until([&] { return form->Memo1->document().size_bytes() == expected.size(); }));
  EXPECT_TRUE(bytes() == expected) << bytes().substr(0, 40);
  EXPECT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kSmall);
  expect_view_mirrors_document();
  form->Memo1->view().grab_focus();
  press_key(*form, GDK_KEY_z, kControl);
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_TRUE(bytes() == stored("before" + text));
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_TRUE(bytes() == "before") << bytes().size();
  expect_view_mirrors_document();
}

TEST_P(SmallPaste, APasteTooLargeForGtksViewShowsInTheOwnViewBeforeTheKeysAfterIt) {
  const std::string text = pasted_text(std::size_t{6} << 20);
  const filemap::testing::XSelectionOwner owner("clipboard", folder.write("pasted.txt", text));
  ASSERT_TRUE(owner.started());
  ASSERT_TRUE(offered_by_another(form->Memo1->view().get_clipboard()));
  press_key(*form, GDK_KEY_Right);
  press_key(*form, GDK_KEY_v, kControl);
  type_text(*form, "z");
  const std::string expected = stored("b" + text + "zefore");
  ASSERT_TRUE(run_until([&] { return form->Memo1->document().size_bytes() == expected.size(); }));
  EXPECT_TRUE(bytes() == expected) << bytes().substr(0, 40);
  EXPECT_EQ(form->Memo1->view_kind(), TMemo::ViewKind::kLarge);
  press_key(*form, GDK_KEY_z, kControl);
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_TRUE(bytes() == "before") << bytes().size();
}

TEST_P(SmallPaste, AMiddleClickPastesAnotherProgramsSelectionBeforeTheKeysAfterIt) {
  const std::string text = pasted_text(std::size_t{2} << 20);
  const filemap::testing::XSelectionOwner owner("primary", folder.write("pasted.txt", text));
  ASSERT_TRUE(owner.started());
  ASSERT_TRUE(offered_by_another(form->Memo1->view().get_primary_clipboard()));
  click_at(*form, form->Memo1->view(), {2, 2}, Button::kMiddle);
  type_text(*form, "z");
  const std::string expected = stored(text + "zbefore");
  ASSERT_TRUE(run_until([&] { return form->Memo1->document().size_bytes() == expected.size(); }));
  EXPECT_TRUE(bytes() == expected) << bytes().substr(0, 40);
  expect_view_mirrors_document();
}

INSTANTIATE_TEST_SUITE_P(Encodings, SmallPaste,
                         ::testing::Values(text::Encoding::kUtf8, text::Encoding::kWindows1251),
                         [](const ::testing::TestParamInfo<text::Encoding>& info) {
                           return info.param == text::Encoding::kUtf8 ? "Utf8" : "Windows1251";
                         });

}  // namespace
}  // namespace filemap::app::testing
