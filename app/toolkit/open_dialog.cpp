#include "app/toolkit/open_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <giomm/liststore.h>
#include <glibmm/miscutils.h>
#include <gtkmm/dialog.h>

#include <utility>
#include <vector>

#include "app/toolkit/form_description.h"
#include "memo/barrier.h"

#if GTKMM_CHECK_VERSION(4, 10, 0)
#include <gtkmm/error.h>
#endif

namespace filemap::app {
namespace {

// The caption of the system's Open dialog, which TOpenDialog shows when it has no title.
constexpr char kTitle[] = "Открыть";

// How many descriptors the chooser may open at once (schemas, icons, modules): measured, with
// none free GLib ends the process, with two its icons fail to load, with eight it shows whole.
constexpr int kChooserDescriptors = 16;

bool has_free_descriptors(int count) {
  std::vector<int> taken;
  taken.reserve(static_cast<std::size_t>(count));
  while (static_cast<int>(taken.size()) < count) {
    const int fd = ::open("/", O_PATH | O_CLOEXEC);
    if (fd < 0) {
      break;
    }
    taken.push_back(fd);
  }
  const bool enough = static_cast<int>(taken.size()) == count;
  for (const int fd : taken) {
    ::close(fd);
  }
  return enough;
}

// Without a folder of its own the chooser shows recently used files, not the folder the program
// was started in, where a relative name in Edit1 is looked for.
Glib::RefPtr<Gio::File> working_folder() {
  return Gio::File::create_for_path(Glib::get_current_dir());
}

bool folder_exists(const Glib::RefPtr<Gio::File>& file) {
  return file && file->get_parent() && file->get_parent()->query_exists();
}

}  // namespace

#if GTKMM_CHECK_VERSION(4, 10, 0)

namespace {

// The file dialog forgets the filter the user chose (it makes a new chooser each time and does
// not tell which filter was on): it starts with the one that shows the file chosen last.
bool shows(const Glib::RefPtr<Gtk::FileFilter>& filter, const Glib::RefPtr<Gio::File>& file) {
  try {
    // What a filter's patterns and types are matched against.
    return filter->match(file->query_info(G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME
                                          "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE));
  } catch (const Glib::Error&) {
    return true;
  }
}

}  // namespace

TOpenDialog::TOpenDialog(const Glib::RefPtr<Gtk::Builder>& builder, Gtk::Window& parent)
    : text_files_(required_object<Gtk::FileFilter>(builder, "text_files")),
      all_files_(required_object<Gtk::FileFilter>(builder, "all_files")),
      parent_(parent),
      dialog_(Gtk::FileDialog::create()) {
  dialog_->set_title(kTitle);
  dialog_->set_modal(true);
  auto filters = Gio::ListStore<Gtk::FileFilter>::create();
  filters->append(text_files_);
  filters->append(all_files_);
  dialog_->set_filters(filters);
}

bool TOpenDialog::execute(std::function<void(const std::string& path)> on_confirmed) {
  if (!has_free_descriptors(kChooserDescriptors)) {
    return false;
  }
  start_where_expected();
  dialog_->open(parent_, [this, on_confirmed = std::move(on_confirmed)](
                             const Glib::RefPtr<Gio::AsyncResult>& result) {
    memo::barrier("OpenDialog1 answer", [&] {
      Glib::RefPtr<Gio::File> file;
      try {
        file = dialog_->open_finish(result);
      } catch (const Gtk::DialogError&) {
        // Cancelled: nothing changes.
        return;
      }
      if (file) {
        file_name_ = std::move(file);
        on_confirmed(file_name_->get_path());
      }
    });
  });
  return true;
}

void TOpenDialog::start_where_expected() {
  // The dialog opens a chosen file's folder; it selects a file only when it saves.
  if (folder_exists(file_name_)) {
    dialog_->set_initial_file(file_name_);
    dialog_->set_default_filter(shows(text_files_, file_name_) ? text_files_ : all_files_);
    return;
  }
  dialog_->set_initial_file({});
  dialog_->set_initial_folder(working_folder());
  dialog_->set_default_filter(text_files_);
}

#else

TOpenDialog::TOpenDialog(const Glib::RefPtr<Gtk::Builder>& builder, Gtk::Window& parent)
    : text_files_(required_object<Gtk::FileFilter>(builder, "text_files")),
      all_files_(required_object<Gtk::FileFilter>(builder, "all_files")),
      chooser_(Gtk::FileChooserNative::create(kTitle, parent, Gtk::FileChooser::Action::OPEN)) {
  chooser_->set_modal(true);
  chooser_->add_filter(text_files_);
  chooser_->add_filter(all_files_);
  chooser_->set_filter(text_files_);
}

bool TOpenDialog::execute(std::function<void(const std::string& path)> on_confirmed) {
  if (!has_free_descriptors(kChooserDescriptors)) {
    return false;
  }
  start_where_expected();
  response_.disconnect();
  response_ = chooser_->signal_response().connect(
      [this, on_confirmed = std::move(on_confirmed)](int response) {
        memo::barrier("OpenDialog1 answer", [&] {
          if (response != Gtk::ResponseType::ACCEPT) {
            return;
          }
          if (auto file = chooser_->get_file()) {
            file_name_ = std::move(file);
            on_confirmed(file_name_->get_path());
          }
        });
      });
  // The chooser keeps the filter chosen last by itself.
  chooser_->show();
  return true;
}

void TOpenDialog::start_where_expected() {
  // Setting a folder as well as the file would make GTK's chooser load two folders at once: the
  // second load cancels the first, which it reports in an error box, and opens the parent.
  if (folder_exists(file_name_)) {
    try {
      chooser_->set_file(file_name_);
      return;
    } catch (const Glib::Error&) {
      // The chooser cannot go there: it opens as it did the first time.
    }
  }
  chooser_->set_current_folder(working_folder());
}

#endif

}  // namespace filemap::app
