// Ctrl+; and Ctrl+. open GTK's emoji chooser in its text controls. The form has no use for one:
// Edit1 takes a file's path, and the memo's views do without it alike.

#include <gdk/gdkkeysyms.h>

#include <optional>
#include <ostream>
#include <string>

#include "form_harness.h"
#include "tests/support/x_input.h"

namespace filemap::app::testing {
namespace {

// Any emoji chooser shown inside the widget, popovers included (a popover is its parent's child).
bool shows_emoji_chooser(Gtk::Widget& widget) {
  if (widget.get_visible() && std::string(G_OBJECT_TYPE_NAME(widget.gobj())) == "GtkEmojiChooser") {
    return true;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (shows_emoji_chooser(*child)) {
      return true;
    }
  }
  return false;
}

struct Control {
  const char* name;
  std::optional<TMemo::ViewKind> memo_view;  // Edit1 when none
};

void PrintTo(const Control& control, std::ostream* out) {
  *out << control.name;
}

class EmojiChooser : public FormTest, public ::testing::WithParamInterface<Control> {};

TEST_P(EmojiChooser, CtrlSemicolonAndCtrlPeriodOpenNone) {
  Gtk::Widget* focused = form->Edit1;
  if (const auto view = GetParam().memo_view) {
    form->Memo1->set_view_choice(TMemo::only(*view));
    form->Memo1->set_text("text");
    focused = &form->Memo1->view();
  }
  ASSERT_TRUE(focus_window(*form));
  focused->grab_focus();
  flush_events();
  for (const unsigned key : {GDK_KEY_semicolon, GDK_KEY_period}) {
    press_key(*form, key, kControl);
    flush_events();
    EXPECT_FALSE(shows_emoji_chooser(*form)) << "Ctrl+" << static_cast<char>(key);
    // A chooser would take the keys: Esc closes it, and the next key reaches the control again.
    press_key(*form, GDK_KEY_Escape);
    flush_events();
  }
  EXPECT_TRUE(focused->has_focus() || form->get_focus()->is_ancestor(*focused));
}

INSTANTIATE_TEST_SUITE_P(Controls, EmojiChooser,
                         ::testing::Values(Control{"Edit1", std::nullopt},
                                           Control{"SmallMemo", TMemo::ViewKind::kSmall},
                                           Control{"LargeMemo", TMemo::ViewKind::kLarge}),
                         [](const ::testing::TestParamInfo<Control>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace filemap::app::testing
