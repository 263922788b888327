// Files dropped on the form: the drop reaches the form's own target before any control's, the way
// GTK hands a drop down from the window to the widget under the pointer.

#include <gtkmm/droptarget.h>

#include <string>
#include <vector>

#include "form_harness.h"

namespace filemap::app::testing {
namespace {

class FileDrop : public FormTest {
 protected:
  // The form's target for files, and that it sees drops before the controls do.
  Gtk::DropTarget* form_target() {
    Gtk::DropTarget* found = nullptr;
    const auto controllers = form->observe_controllers();
    for (guint i = 0; i < controllers->get_n_items(); ++i) {
      auto controller = controllers->get_object(i);
      if (auto* target = dynamic_cast<Gtk::DropTarget*>(controller.get());
          target != nullptr && target->get_gtypes().size() == 1 &&
          target->get_gtypes().front() == GDK_TYPE_FILE_LIST) {
        found = target;
      }
    }
    return found;
  }

  // Drops these files (paths or URIs) on the form at a point of the memo; whether it was taken.
  bool drop(const std::vector<std::string>& names) {
    Gtk::DropTarget* target = form_target();
    if (target == nullptr) {
      return false;
    }
    GSList* files = nullptr;
    for (const std::string& name : names) {
      files = g_slist_append(files, g_file_new_for_commandline_arg(name.c_str()));
    }
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GDK_TYPE_FILE_LIST);
    g_value_take_boxed(&value, gdk_file_list_new_from_list(files));
    g_slist_free_full(files, g_object_unref);
    gboolean taken = FALSE;
    g_signal_emit_by_name(target->gobj(), "drop", &value, 500.0, 100.0, &taken);
    g_value_unset(&value);
    flush_events();
    return taken != FALSE;
  }
};

TEST_F(FileDrop, TheFormTakesFilesBeforeAnyControlUnderThePointer) {
  Gtk::DropTarget* target = form_target();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->get_propagation_phase(), Gtk::PropagationPhase::CAPTURE);
  EXPECT_EQ(target->get_widget(), form.get());
  EXPECT_EQ(target->get_actions(), Gdk::DragAction::COPY);
}

TEST_F(FileDrop, OneDroppedFileGoesIntoEdit1AndNotIntoTheMemo) {
  const std::string shown = folder.write("shown.txt", "the file's text");
  show_file(shown);
  form->Edit1->set_text("typed");
  const std::string dropped = folder.write("dropped.txt", "d");
  EXPECT_TRUE(drop({dropped}));
  EXPECT_EQ(form->Edit1->get_text().raw(), dropped);
  EXPECT_EQ(memo_text(), "the file's text");
  // Nothing is opened: the panel still shows the handle of the file opened before.
  const std::string panel = form->Panel1->get_text();
  EXPECT_FALSE(panel.empty());
  drop({folder.write("another.txt", "n")});
  EXPECT_EQ(form->Panel1->get_text().raw(), panel);
  EXPECT_TRUE(message_boxes().empty());
}

TEST_F(FileDrop, SeveralFilesOrAFileElsewhereAreRefused) {
  form->Edit1->set_text("typed");
  const std::string a = folder.write("a.txt", "a");
  const std::string b = folder.write("b.txt", "b");
  for (const auto& names :
       std::vector<std::vector<std::string>>{{a, b}, {"sftp://example.invalid/remote.txt"}, {}}) {
    EXPECT_FALSE(drop(names)) << names.size() << " files";
    EXPECT_EQ(form->Edit1->get_text().raw(), "typed");
  }
  EXPECT_EQ(memo_text(), "");
}

}  // namespace
}  // namespace filemap::app::testing
