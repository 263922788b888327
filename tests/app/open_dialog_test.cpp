// "Задать" runs GTK's file chooser. Without a desktop portal (as here) the native chooser is
// GTK's own dialog, which the test finds among the toplevel windows and answers.

#include <giomm/file.h>
#include <glibmm/miscutils.h>
#include <unistd.h>

#include <list>
#include <string>

#include "form_harness.h"

namespace filemap::app::testing {
namespace {

GtkFileChooser* open_file_chooser() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkFileChooser* chooser = nullptr;
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      chooser = GTK_FILE_CHOOSER(item->data);
    }
  }
  g_list_free(toplevels);
  return chooser;
}

std::string filter_name(GtkFileChooser* chooser) {
  GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
  return filter != nullptr ? gtk_file_filter_get_name(filter) : "";
}

std::string chosen_path(GtkFileChooser* chooser) {
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (file == nullptr) {
    return "";
  }
  char* path = g_file_get_path(file);
  std::string chosen = path;
  g_free(path);
  g_object_unref(file);
  return chosen;
}

std::string current_folder(GtkFileChooser* chooser) {
  GFile* folder = gtk_file_chooser_get_current_folder(chooser);
  if (folder == nullptr) {
    return "";
  }
  char* path = g_file_get_path(folder);
  std::string current = path != nullptr ? path : "";
  g_free(path);
  g_object_unref(folder);
  return current;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
// GTK 4.8's chooser lists a folder in a tree view.
GtkTreeView* file_list(GtkWidget* widget) {
  if (GTK_IS_TREE_VIEW(widget)) {
    return GTK_TREE_VIEW(widget);
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkTreeView* found = file_list(child)) {
      return found;
    }
  }
  return nullptr;
}

// Whether the chooser lists the files of a folder: a person picks a file once they see them.
bool lists_files(GtkFileChooser* chooser) {
  GtkTreeView* list = file_list(GTK_WIDGET(chooser));
  GtkTreeModel* model = list != nullptr ? gtk_tree_view_get_model(list) : nullptr;
  return model != nullptr && gtk_tree_model_iter_n_children(model, nullptr) > 0;
}
G_GNUC_END_IGNORE_DEPRECATIONS

class OpenDialog : public FormTest {
 protected:
  GtkFileChooser* run_dialog() {
    click(*form->Button1);
    run_until([] { return open_file_chooser() != nullptr; });
    GtkFileChooser* chooser = open_file_chooser();
    EXPECT_TRUE(chooser != nullptr && run_until([chooser] { return lists_files(chooser); }));
    return chooser;
  }

  // Selects the file and waits until the dialog, which loads its folder first, has it selected.
  void choose(GtkFileChooser* chooser, const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    EXPECT_TRUE(gtk_file_chooser_set_file(chooser, file, nullptr));
    g_object_unref(file);
    EXPECT_TRUE(run_until([&] { return chosen_path(chooser) == path; }));
  }

  void answer(GtkFileChooser* chooser, int response) {
    gtk_dialog_response(GTK_DIALOG(chooser), response);
    run_until([] { return open_file_chooser() == nullptr; });
    flush_events();
  }
};

TEST_F(OpenDialog, OffersTextFilesFirstThenAllFilesModalOverTheForm) {
  GtkFileChooser* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(form->gobj()));
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_EQ(filter_name(chooser), "Текстовые файлы");
  GListModel* filters = gtk_file_chooser_get_filters(chooser);
  ASSERT_EQ(g_list_model_get_n_items(filters), 2u);
  std::vector<std::string> names;
  for (guint i = 0; i < 2; ++i) {
    auto* filter = GTK_FILE_FILTER(g_list_model_get_item(filters, i));
    names.emplace_back(gtk_file_filter_get_name(filter));
    g_object_unref(filter);
  }
  g_object_unref(filters);
  EXPECT_EQ(names, (std::vector<std::string>{"Текстовые файлы", "Все файлы"}));
  answer(chooser, GTK_RESPONSE_CANCEL);
}

TEST_F(OpenDialog, AConfirmedFileGoesIntoEdit1AndTheNextRunOpensAtItWithTheSameFilter) {
  const std::string path = folder.write("chosen.dat", "x");
  GtkFileChooser* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  GListModel* filters = gtk_file_chooser_get_filters(chooser);
  auto* all_files = GTK_FILE_FILTER(g_list_model_get_item(filters, 1));
  gtk_file_chooser_set_filter(chooser, all_files);
  g_object_unref(all_files);
  g_object_unref(filters);
  choose(chooser, path);
  answer(chooser, GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(form->Edit1->get_text().raw(), path);

  chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(run_until([&] { return chosen_path(chooser) == path; }));
  EXPECT_EQ(filter_name(chooser), "Все файлы");
  answer(chooser, GTK_RESPONSE_CANCEL);
}

TEST_F(OpenDialog, FirstOpensInTheWorkingFolder) {
  // The working folder is the process's: the test's own folder stands in for the user's.
  folder.write("here.txt", "h");
  const std::string working_folder = Glib::get_current_dir();
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  GtkFileChooser* chooser = run_dialog();
  ASSERT_EQ(chdir(working_folder.c_str()), 0);
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(run_until([&] { return current_folder(chooser) == folder.path(); }))
      << "opened in " << current_folder(chooser);
  answer(chooser, GTK_RESPONSE_CANCEL);
}

TEST_F(OpenDialog, EachLaterOpeningShowsTheFileChosenLastInItsFolderWithoutAnError) {
  const std::string chosen = folder.write("chosen.txt", "c");
  GtkFileChooser* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  choose(chooser, chosen);
  answer(chooser, GTK_RESPONSE_ACCEPT);

  // Each time the user looks around elsewhere and cancels: the next opening is back at the file.
  const TempFolder elsewhere;
  for (int opening = 2; opening <= 3; ++opening) {
    chooser = run_dialog();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(run_until([&] { return chosen_path(chooser) == chosen; })) << "opening " << opening;
    EXPECT_EQ(current_folder(chooser), folder.path()) << "opening " << opening;
    flush_events();
    EXPECT_TRUE(message_boxes().empty()) << "an error box at opening " << opening;
    while (close_message_box()) {
    }
    GFile* other = g_file_new_for_path(elsewhere.path().c_str());
    EXPECT_TRUE(gtk_file_chooser_set_current_folder(chooser, other, nullptr));
    g_object_unref(other);
    EXPECT_TRUE(run_until([&] { return current_folder(chooser) == elsewhere.path(); }));
    answer(chooser, GTK_RESPONSE_CANCEL);
  }
  EXPECT_EQ(form->Edit1->get_text().raw(), chosen);
}

TEST_F(OpenDialog, OpensInTheWorkingFolderWhenTheFolderOfTheFileChosenLastIsGone) {
  std::string chosen;
  GtkFileChooser* chooser = nullptr;
  {
    const TempFolder gone;
    chosen = gone.write("chosen.txt", "c");
    chooser = run_dialog();
    ASSERT_NE(chooser, nullptr);
    choose(chooser, chosen);
    answer(chooser, GTK_RESPONSE_ACCEPT);
  }
  folder.write("here.txt", "h");
  const std::string working_folder = Glib::get_current_dir();
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  chooser = run_dialog();
  ASSERT_EQ(chdir(working_folder.c_str()), 0);
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(run_until([&] { return current_folder(chooser) == folder.path(); }))
      << "opened in " << current_folder(chooser);
  flush_events();
  EXPECT_TRUE(message_boxes().empty());
  answer(chooser, GTK_RESPONSE_CANCEL);
}

TEST_F(OpenDialog, CancellingLeavesEdit1AsItWas) {
  form->Edit1->set_text("typed before");
  GtkFileChooser* chooser = run_dialog();
  ASSERT_NE(chooser, nullptr);
  choose(chooser, folder.write("a.txt", "a"));
  answer(chooser, GTK_RESPONSE_CANCEL);
  EXPECT_EQ(form->Edit1->get_text().raw(), "typed before");
}

}  // namespace
}  // namespace filemap::app::testing
