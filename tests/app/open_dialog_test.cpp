// "Задать" runs GTK's file dialog. Without a desktop portal (as here) it is GTK's own chooser
// window on every GTK version, which the test finds among the toplevel windows and works as a
// user does: it reads the folder from the path bar and the filters from their list, picks a
// filter with the pointer and the keys, pastes a path after Ctrl+L and ends with Enter or Esc.

#include <giomm/file.h>
#include <glibmm/miscutils.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/editable.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <unistd.h>

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "form_harness.h"
#include "tests/support/widget_tree.h"

namespace filemap::app::testing {
namespace {

using filemap::testing::find_by_css_name;

// The toplevel that holds a file chooser, when one is shown.
Gtk::Window* shown_chooser() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_mapped() && find_by_css_name(*window, "filechooser") != nullptr) {
      return window;
    }
  }
  return nullptr;
}

// The path bar's folder buttons, in order, wherever GTK puts them inside it.
void collect_folder_buttons(Gtk::Widget& widget, std::vector<Gtk::ToggleButton*>& buttons) {
  if (auto* button = dynamic_cast<Gtk::ToggleButton*>(&widget)) {
    buttons.push_back(button);
    return;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    collect_folder_buttons(*child, buttons);
  }
}

// The folder the chooser shows, as its path bar spells it: a button a folder from the root (a
// button with an icon) to the one pressed in. The test's folders lie outside the home folder,
// which the bar would start at.
std::string shown_folder(Gtk::Window& chooser) {
  Gtk::Widget* bar = find_by_css_name(chooser, "pathbar");
  if (bar == nullptr) {
    return "";
  }
  std::vector<Gtk::ToggleButton*> folders;
  collect_folder_buttons(*bar, folders);
  std::string path;
  for (Gtk::ToggleButton* folder : folders) {
    if (auto* name = dynamic_cast<Gtk::Label*>(folder->get_child())) {
      path += "/" + name->get_text();
    }
    if (folder->get_active()) {
      return path.empty() ? "/" : path;
    }
  }
  return "";
}

Gtk::DropDown* filter_list(Gtk::Window& chooser) {
  return dynamic_cast<Gtk::DropDown*>(find_by_css_name(chooser, "dropdown"));
}

// The filters the list offers, in its order.
std::vector<std::string> offered_filters(Gtk::Window& chooser) {
  std::vector<std::string> names;
  if (Gtk::DropDown* list = filter_list(chooser)) {
    const auto model = list->get_model();
    for (guint i = 0; model && i < model->get_n_items(); ++i) {
      if (auto filter = std::dynamic_pointer_cast<Gtk::FileFilter>(model->get_object(i))) {
        names.push_back(filter->get_name());
      }
    }
  }
  return names;
}

// The filter the list shows as chosen.
std::string shown_filter(Gtk::Window& chooser) {
  Gtk::DropDown* list = filter_list(chooser);
  const auto filter = list != nullptr
                          ? std::dynamic_pointer_cast<Gtk::FileFilter>(list->get_selected_item())
                          : nullptr;
  return filter ? filter->get_name() : "";
}

Gtk::Label* shown_label(Gtk::Widget& widget, const std::string& text) {
  if (!widget.get_mapped()) {
    return nullptr;
  }
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget);
      label != nullptr && label->get_text().raw() == text) {
    return label;
  }
  for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (Gtk::Label* found = shown_label(*child, text)) {
      return found;
    }
  }
  return nullptr;
}

class OpenDialog : public FormTest {
 protected:
  // "Задать", until the chooser is on show with a folder in its path bar and the keyboard's focus.
  Gtk::Window* run_dialog() {
    click(*form->Button1);
    Gtk::Window* chooser = nullptr;
    EXPECT_TRUE(run_until([&] {
      chooser = shown_chooser();
      return chooser != nullptr && !shown_folder(*chooser).empty();
    }));
    EXPECT_TRUE(chooser != nullptr && focus_window(*chooser));
    return chooser;
  }

  // Opens the filter list with the pointer and picks the filter of that name with the keys, as
  // its popup lists them: Down moves to the next, Enter takes it.
  static void pick_filter(Gtk::Window& chooser, const std::string& name) {
    Gtk::DropDown* list = filter_list(chooser);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settle_frames());
    click_at(chooser, *list, {list->get_width() / 2.0, list->get_height() / 2.0});
    Gtk::Widget* popup = find_by_css_name(*list, "popover");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(run_until([&] { return shown_label(*popup, name) != nullptr; }));
    ASSERT_TRUE(settle_frames());
    const std::vector<std::string> offered = offered_filters(chooser);
    const auto place = std::find(offered.begin(), offered.end(), name) - offered.begin();
    for (auto step = static_cast<long>(list->get_selected()); step < place; ++step) {
      press_key(chooser, GDK_KEY_Down);
    }
    press_key(chooser, GDK_KEY_Return);
    EXPECT_TRUE(run_until([&] { return shown_filter(chooser) == name && !popup->get_mapped(); }));
  }

  // Ctrl+L: the chooser's location box opens with the keyboard's focus; returns the box.
  static Gtk::Widget* open_location(Gtk::Window& chooser) {
    EXPECT_TRUE(focus_window(chooser));
    press_key(chooser, GDK_KEY_l, kControl);
    Gtk::Widget* focus = nullptr;
    EXPECT_TRUE(run_until([&] {
      focus = chooser.get_focus();
      return focus != nullptr && focus->get_css_name() == "text";
    }));
    return focus;
  }

  // Enter, until it has done what it is for: GTK 4.8's chooser passes over an Enter pressed
  // before it has read the folder of the path in its location box, and a user presses it again.
  static bool press_enter_until(Gtk::Window& chooser, const std::function<bool()>& done) {
    for (int press = 0; press < 5 && !done(); ++press) {
      press_key(chooser, GDK_KEY_Return);
      run_until(done, std::chrono::seconds(1));
    }
    return done();
  }

  // Puts the path into the location box that has the focus as a user does who has it on the
  // clipboard: Ctrl+V. Typed key by key, GTK 4.18's box spoils it: it completes a name once it
  // has read its folder, by then under later keys.
  static bool paste_location(Gtk::Window& chooser, const std::string& path) {
    auto* location = dynamic_cast<Gtk::Editable*>(chooser.get_focus());
    if (location == nullptr) {
      return false;
    }
    chooser.get_clipboard()->set_text(path);
    press_key(chooser, GDK_KEY_v, kControl);
    const bool pasted = run_until([&] { return location->get_text().raw() == path; });
    EXPECT_TRUE(pasted) << "the location box shows " << location->get_text().raw();
    return pasted;
  }

  // Ctrl+L, the path pasted, Enter: a file is chosen, a folder is gone into.
  static bool enter_path(Gtk::Window& chooser, const std::string& path,
                         const std::function<bool()>& done) {
    return open_location(chooser) != nullptr && paste_location(chooser, path) &&
           press_enter_until(chooser, done);
  }

  // Enters the file's path and waits until the chooser, having taken it, is gone.
  static void choose(Gtk::Window& chooser, const std::string& path) {
    EXPECT_TRUE(enter_path(chooser, path, [] { return shown_chooser() == nullptr; }));
    flush_events();
  }

  // Esc, until the chooser is gone: the first may close the location box's completions.
  static void cancel(Gtk::Window& chooser) {
    for (int press = 0; press < 3 && shown_chooser() != nullptr; ++press) {
      press_closing_key(chooser, GDK_KEY_Escape);
      run_until([] { return shown_chooser() == nullptr; }, std::chrono::seconds(1));
    }
    EXPECT_EQ(shown_chooser(), nullptr);
    flush_events();
  }

  // Runs the dialog in the folder as the working folder, as a user starts the program there.
  Gtk::Window* run_dialog_working_in(const std::string& working) {
    const std::string before = Glib::get_current_dir();
    EXPECT_EQ(chdir(working.c_str()), 0);
    Gtk::Window* chooser = run_dialog();
    EXPECT_EQ(chdir(before.c_str()), 0);
    return chooser;
  }
};

TEST_F(OpenDialog, OffersTextFilesFirstThenAllFilesModalOverTheForm) {
  Gtk::Window* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->get_title(), "Открыть");
  EXPECT_TRUE(chooser->get_modal());
  EXPECT_EQ(chooser->get_transient_for(), form.get());
  // A dialog that opens a file: its answer is "Open", and it asks for no new name.
  EXPECT_NE(shown_label(*chooser, "Open"), nullptr);
  EXPECT_EQ(shown_label(*chooser, "_Name"), nullptr);
  EXPECT_EQ(shown_filter(*chooser), "Текстовые файлы");
  EXPECT_EQ(offered_filters(*chooser), (std::vector<std::string>{"Текстовые файлы", "Все файлы"}));
  cancel(*chooser);
}

TEST_F(OpenDialog, AConfirmedFileGoesIntoEdit1IsOpenedAndTheNextRunOpensInItsFolderWithItsFilter) {
  const std::string text = "the chosen file's text\n";
  const std::string path = folder.write("chosen.dat", text);
  Gtk::Window* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  // The name put in first, then the filter picked: the name's box has the focus back by a click.
  Gtk::Widget* location = open_location(*chooser);
  ASSERT_NE(location, nullptr);
  ASSERT_TRUE(paste_location(*chooser, path));
  pick_filter(*chooser, "Все файлы");
  click_at(*chooser, *location, {location->get_width() / 2.0, location->get_height() / 2.0});
  ASSERT_TRUE(run_until([&] { return chooser->get_focus() == location; }));
  ASSERT_TRUE(press_enter_until(*chooser, [] { return shown_chooser() == nullptr; }));
  EXPECT_EQ(form->Edit1->get_text().raw(), path);
  show_file(form->Edit1->get_text());
  EXPECT_EQ(memo_text(), text);

  chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(run_until([&] { return shown_folder(*chooser) == folder.path(); }))
      << "opened in " << shown_folder(*chooser);
  EXPECT_EQ(shown_filter(*chooser), "Все файлы");
  cancel(*chooser);
}

TEST_F(OpenDialog, FirstOpensInTheWorkingFolder) {
  // The working folder is the process's: the test's own folder stands in for the user's.
  folder.write("here.txt", "h");
  Gtk::Window* chooser = run_dialog_working_in(folder.path());
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(run_until([&] { return shown_folder(*chooser) == folder.path(); }))
      << "opened in " << shown_folder(*chooser);
  cancel(*chooser);
}

TEST_F(OpenDialog, EachLaterOpeningShowsTheFolderOfTheFileChosenLastWithoutAnError) {
  const std::string chosen = folder.write("chosen.txt", "c");
  Gtk::Window* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  choose(*chooser, chosen);

  // Each time the user looks around elsewhere and cancels: the next opening is back at the file.
  const TempFolder elsewhere;
  for (int opening = 2; opening <= 3; ++opening) {
    chooser = run_dialog();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(run_until([&] { return shown_folder(*chooser) == folder.path(); }))
        << "opening " << opening << " in " << shown_folder(*chooser);
    flush_events();
    EXPECT_TRUE(message_boxes().empty()) << "an error box at opening " << opening;
    while (close_message_box()) {
    }
    EXPECT_TRUE(enter_path(*chooser, elsewhere.path() + "/",
                           [&] { return shown_folder(*chooser) == elsewhere.path(); }))
        << "went to " << shown_folder(*chooser);
    cancel(*chooser);
  }
  EXPECT_EQ(form->Edit1->get_text().raw(), chosen);
}

TEST_F(OpenDialog, OpensInTheWorkingFolderWhenTheFolderOfTheFileChosenLastIsGone) {
  {
    const TempFolder gone;
    const std::string chosen = gone.write("chosen.txt", "c");
    Gtk::Window* chooser = run_dialog();
    ASSERT_NE(chooser, nullptr);
    choose(*chooser, chosen);
    ASSERT_EQ(form->Edit1->get_text().raw(), chosen);
  }
  folder.write("here.txt", "h");
  Gtk::Window* chooser = run_dialog_working_in(folder.path());
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(run_until([&] { return shown_folder(*chooser) == folder.path(); }))
      << "opened in " << shown_folder(*chooser);
  flush_events();
  EXPECT_TRUE(message_boxes().empty());
  cancel(*chooser);
}

TEST_F(OpenDialog, EscLeavesEdit1AsItWas) {
  form->Edit1->set_text("typed before");
  const std::string path = folder.write("a.txt", "a");
  Gtk::Window* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  ASSERT_NE(open_location(*chooser), nullptr);
  ASSERT_TRUE(paste_location(*chooser, path));
  cancel(*chooser);
  EXPECT_EQ(form->Edit1->get_text().raw(), "typed before");
}

}  // namespace
}  // namespace filemap::app::testing
