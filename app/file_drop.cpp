#include "app/file_drop.h"

#include <gtkmm/droptarget.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <string>

namespace filemap::app {
namespace {

// The path of the one file in the drop, empty when there are more or it is not on this machine.
std::string dropped_path(const GValue* value) {
  if (!G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    return {};
  }
  GSList* files = gdk_file_list_get_files(static_cast<GdkFileList*>(g_value_get_boxed(value)));
  std::string path;
  if (files != nullptr && files->next == nullptr) {
    if (char* local = g_file_get_path(G_FILE(files->data))) {
      path = local;
      g_free(local);
    }
  }
  g_slist_free(files);
  return path;
}

}  // namespace

void take_dropped_file(Gtk::Window& form, Gtk::Entry& file_name_box) {
  auto target = Gtk::DropTarget::create(GDK_TYPE_FILE_LIST, Gdk::DragAction::COPY);
  // Before the control under the pointer, whose own drop target takes files as text.
  target->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  target->signal_drop().connect(
      [&file_name_box](const Glib::ValueBase& value, double, double) {
        const std::string path = dropped_path(value.gobj());
        if (path.empty()) {
          return false;
        }
        file_name_box.set_text(path);
        return true;
      },
      false);
  form.add_controller(target);
}

}  // namespace filemap::app
