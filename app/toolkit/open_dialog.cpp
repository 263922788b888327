#include "app/toolkit/open_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <glibmm/miscutils.h>
#include <gtkmm/dialog.h>

#include <stdexcept>
#include <vector>

namespace filemap::app {
namespace {

template <typename T>
Glib::RefPtr<T> required_object(const Glib::RefPtr<Gtk::Builder>& builder, const char* name) {
  auto object = builder->get_object<T>(name);
  if (!object) {
    throw std::runtime_error(std::string("the form description has no ") + name);
  }
  return object;
}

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

}  // namespace

TOpenDialog::TOpenDialog(const Glib::RefPtr<Gtk::Builder>& builder)
    : chooser_(required_object<Gtk::FileChooserNative>(builder, "OpenDialog1")) {
  const auto text_files = required_object<Gtk::FileFilter>(builder, "text_files");
  chooser_->add_filter(text_files);
  chooser_->add_filter(required_object<Gtk::FileFilter>(builder, "all_files"));
  chooser_->set_filter(text_files);
}

bool TOpenDialog::execute(std::function<void(const std::string& path)> on_confirmed) {
  if (!has_free_descriptors(kChooserDescriptors)) {
    return false;
  }
  start_where_expected();
  response_.disconnect();
  response_ = chooser_->signal_response().connect(
      [this, on_confirmed = std::move(on_confirmed)](int response) {
        if (response != Gtk::ResponseType::ACCEPT) {
          return;
        }
        if (auto file = chooser_->get_file()) {
          file_name_ = std::move(file);
          on_confirmed(file_name_->get_path());
        }
      });
  chooser_->show();
  return true;
}

void TOpenDialog::start_where_expected() {
  // Setting a folder as well as the file would make GTK's chooser load two folders at once: the
  // second load cancels the first, which it reports in an error box, and opens the parent.
  if (file_name_ && file_name_->get_parent()->query_exists()) {
    try {
      chooser_->set_file(file_name_);
      return;
    } catch (const Glib::Error&) {
      // The chooser cannot go there: it opens as it did the first time.
    }
  }
  // Without a folder of its own the chooser shows recently used files, not the folder the
  // program was started in, where a relative name in Edit1 is looked for.
  chooser_->set_current_folder(Gio::File::create_for_path(Glib::get_current_dir()));
}

}  // namespace filemap::app
