// Pastes into Edit1 from another program (xclip): a text longer than a path can be is refused with
// the error bell and Edit1 stays as it was, while the window goes on answering; a file name goes
// in as GTK's own paste puts it, in place of the selection or at the clicked place, and Ctrl+Z
// takes it back as it takes back GTK's own paste.

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "form_harness.h"
#include "tests/support/x_bell.h"
#include "tests/support/x_selection_owner.h"

namespace filemap::app::testing {
namespace {

using filemap::testing::BellWatch;
using filemap::testing::SelectionOwner;

class EntryPaste : public FormTest {
 protected:
  struct Road {
    const char* name;
    // The selection it pastes: "clipboard" or "primary".
    const char* selection;
    std::function<void()> paste;
  };

  // A paste is one of these: the keys, the context menu's item (the menu opened by Shift+F10),
  // a middle click (before Edit1's third character).
  std::vector<Road> roads() {
    return {
        {"Ctrl+V", "clipboard", [this] { press_key(*form, GDK_KEY_v, kControl); }},
        {"Shift+Insert", "clipboard", [this] { press_key(*form, GDK_KEY_Insert, kShift); }},
        {"the menu's Paste", "clipboard", [this] { paste_from_menu(); }},
        {"a middle click", "primary", [this] { middle_click_at(2); }},
    };
  }

  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(focus_window(*form));
    form->Edit1->grab_focus();
  }

  // GTK's text inside Edit1, which takes the keys and the clicks.
  Gtk::Widget& edit1_text() {
    return *Glib::wrap(
        reinterpret_cast<GtkWidget*>(gtk_editable_get_delegate(GTK_EDITABLE(form->Edit1->gobj()))));
  }

  // Edit1's text, cut short past a path's length: a failure shows no megabytes.
  std::string edit1() { return std::string(form->Edit1->get_text()).substr(0, PATH_MAX + 16); }

  // Where Edit1's text shows the place before its character `at`, in the text's coordinates.
  double x_before(int at) {
    Gtk::Widget& text = edit1_text();
    const std::string shown = edit1();
    PangoLayout* layout = gtk_widget_create_pango_layout(text.gobj(), shown.c_str());
    PangoRectangle place;
    pango_layout_index_to_pos(
        layout, static_cast<int>(g_utf8_offset_to_pointer(shown.c_str(), at) - shown.c_str()),
        &place);
    g_object_unref(layout);
    int scrolled = 0;
    g_object_get(text.gobj(), "scroll-offset", &scrolled, nullptr);
    return static_cast<double>(place.x) / PANGO_SCALE - scrolled;
  }

  // Selects `count` characters from `from` as a user does, with real keys: each claim of the
  // primary selection then has a time of its own, which GTK's X11 backend needs (see
  // x_primary_owner.h) to keep the selection when a claim follows its own giving up.
  void select_with_keys(int from, int count) {
    press_key(*form, GDK_KEY_Home);
    for (int i = 0; i < from; ++i) {
      press_key(*form, GDK_KEY_Right);
    }
    for (int i = 0; i < count; ++i) {
      press_key(*form, GDK_KEY_Right, kShift);
    }
    int start = 0;
    int end = 0;
    form->Edit1->get_selection_bounds(start, end);
    ASSERT_EQ(start, from);
    ASSERT_EQ(end, from + count);
  }

  // Opens Edit1's context menu from the keyboard (Shift+F10) and chooses its Paste item.
  void paste_from_menu() {
    Gtk::Widget& text = edit1_text();
    press_key(*form, GDK_KEY_F10, kShift);
    Gtk::Widget* item = nullptr;
    ASSERT_TRUE(run_until([&] { return (item = paste_item(text)) != nullptr; }))
        << "no Paste in Edit1's menu";
    // What Enter on the item does: the menu closes and its action runs.
    gtk_widget_activate(item->gobj());
    ASSERT_TRUE(run_until([&] { return paste_item(text) == nullptr && text.has_focus(); }))
        << "the menu stays open or Edit1 lost the focus";
  }

  // The menu's shown Paste item: the button whose label is GTK's "_Paste" in the locale's
  // language ("Вставить" in Russian), without its mnemonic mark.
  static Gtk::Widget* paste_item(Gtk::Widget& widget) {
    std::string label = g_dgettext("gtk40", "_Paste");
    std::erase(label, '_');
    return shown_item(widget, label, nullptr);
  }

  static Gtk::Widget* shown_item(Gtk::Widget& widget, const std::string& label,
                                 Gtk::Widget* button) {
    if (!widget.get_mapped()) {
      return nullptr;
    }
    if (GTK_IS_BUTTON(widget.gobj()) ||
        g_strcmp0(G_OBJECT_TYPE_NAME(widget.gobj()), "GtkModelButton") == 0) {
      button = &widget;
    }
    if (button != nullptr && GTK_IS_LABEL(widget.gobj()) &&
        label == gtk_label_get_text(GTK_LABEL(widget.gobj()))) {
      return button;
    }
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
         child = child->get_next_sibling()) {
      if (Gtk::Widget* found = shown_item(*child, label, button)) {
        return found;
      }
    }
    return nullptr;
  }

  void middle_click_at(int at) {
    click_at(*form, edit1_text(), {x_before(at) + 1, edit1_text().get_height() / 2.0},
             Button::kMiddle);
  }
};

TEST_F(EntryPaste, ATextLongerThanAPathIsRefusedAndTheWindowAnswers) {
  // Just too long, and long enough that reading it whole keeps the window waiting.
  std::vector<std::string> texts{std::string(PATH_MAX + 1, 'a'), {}};
  while (texts[1].size() < 20'000'000) {
    texts[1] += "/tmp/longer/than/a/path\n";
  }
  for (const std::string& text : texts) {
    for (const Road& road : roads()) {
      SCOPED_TRACE(std::string(road.name) + ", " + std::to_string(text.size()) + " bytes");
      form->Edit1->set_text("typed");
      form->Edit1->set_position(-1);
      const SelectionOwner owner(form->get_display()->gobj(), road.selection, text);
      ASSERT_TRUE(owner.owns());
      BellWatch bell;
      road.paste();
      ASSERT_TRUE(run_until([&] { return bell.rung() > 0; }))
          << "no bell; Edit1 holds " << form->Edit1->get_text().bytes() << " bytes";
      EXPECT_EQ(edit1(), "typed") << edit1().size() << " bytes";
      press_key(*form, GDK_KEY_x);
      EXPECT_EQ(edit1(), "typedx") << edit1().size() << " bytes";
    }
  }
}

TEST_F(EntryPaste, AFileNameReplacesTheSelectionAndCtrlZTakesItBack) {
  const std::string before = "/tmp/\xD1\x81\xD1\x82\xD0\xB0\xD1\x80\xD1\x8B\xD0\xB9.txt";  // старый
  const std::string name = "\xD0\xBD\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9";  // новый
  const std::string after = "/tmp/" + name + ".txt";
  for (const Road& road : roads()) {
    if (std::string(road.selection) != "clipboard") {
      continue;
    }
    SCOPED_TRACE(road.name);
    form->Edit1->set_text(before);
    select_with_keys(5, 6);
    const SelectionOwner owner(form->get_display()->gobj(), "clipboard", name);
    ASSERT_TRUE(owner.owns());
    road.paste();
    ASSERT_TRUE(run_until([&] { return edit1() == after; })) << edit1();
    if (road.name != std::string("the menu's Paste")) {
      // After the name (the menu's closing then selects all, as the focus comes back).
      EXPECT_EQ(form->Edit1->get_position(), 10);
    }
    // GTK 4.8's own paste takes two: the name, then the selection's deletion.
    press_key(*form, GDK_KEY_z, kControl);
    if (edit1() == "/tmp/.txt") {
      press_key(*form, GDK_KEY_z, kControl);
    }
    EXPECT_EQ(edit1(), before);
  }
}

TEST_F(EntryPaste, AMiddleClickPutsAFileNameWhereItClicksAndLeavesThePrimarySelection) {
  const std::string before = "/tmp/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt";  // файл
  const std::string name = "\xD0\xBD\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9_";    // новый_
  form->Edit1->set_text(before);
  form->Edit1->set_position(-1);
  GdkDisplay* display = form->get_display()->gobj();
  const SelectionOwner owner(display, "primary", name);
  ASSERT_TRUE(owner.owns());
  middle_click_at(5);
  ASSERT_TRUE(run_until([&] { return edit1() == "/tmp/" + name + before.substr(5); })) << edit1();
  EXPECT_EQ(form->Edit1->get_position(), 11);
  // Still the other program's: nothing in Edit1 was selected on the way.
  EXPECT_FALSE(gdk_clipboard_is_local(gdk_display_get_primary_clipboard(display)));
  press_key(*form, GDK_KEY_z, kControl);
  EXPECT_TRUE(run_until([&] { return edit1() == before; })) << edit1();
}

// Up to a path's length a text goes in whole; one that is not UTF-8 is refused, where GTK 4.8's
// own paste put its bytes into the entry as they came.
TEST_F(EntryPaste, ATextAsLongAsAPathGoesInAndOneThatIsNotUtf8IsRefused) {
  struct Case {
    std::string offered;
    // Edit1's text after the paste into "typed"; empty when it is refused.
    std::string taken;
  };
  const std::string longest = "/" + std::string(PATH_MAX - 1, 'a');
  for (const Case& c : std::vector<Case>{
           {longest, "typed" + longest},
           {"/tmp/\xD1\x84\xFF.txt", ""},
           {"/tmp/\xD1", ""},
       }) {
    SCOPED_TRACE(std::to_string(c.offered.size()) + " bytes");
    form->Edit1->set_text("typed");
    form->Edit1->set_position(-1);
    const SelectionOwner owner(form->get_display()->gobj(), "clipboard", c.offered);
    ASSERT_TRUE(owner.owns());
    BellWatch bell;
    press_key(*form, GDK_KEY_v, kControl);
    if (c.taken.empty()) {
      ASSERT_TRUE(run_until([&] { return bell.rung() > 0; })) << edit1();
      EXPECT_EQ(edit1(), "typed");
    } else {
      EXPECT_TRUE(run_until([&] { return edit1() == c.taken; })) << edit1().size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace filemap::app::testing
