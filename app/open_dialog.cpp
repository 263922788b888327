#include "app/open_dialog.h"

#include <fcntl.h>
#include <unistd.h>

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
  if (file_name_) {
    try {
      chooser_->set_file(file_name_);
      // A desktop portal's open dialog takes only a folder to start in, which GTK forgets when a
      // file is set.
      chooser_->set_current_folder(file_name_->get_parent());
    } catch (const Glib::Error&) {
      // The file or its folder is gone: the chooser opens where it would by itself.
    }
  }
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

}  // namespace filemap::app
