// "Задать" runs GTK's file chooser. Without a desktop portal (as here) the native chooser is
// GTK's own dialog, which the test finds among the toplevel windows and answers.

#include <giomm/file.h>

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

class OpenDialog : public FormTest {
 protected:
  GtkFileChooser* run_dialog() {
    click(*form->Button1);
    run_until([] { return open_file_chooser() != nullptr; });
    return open_file_chooser();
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
