// The client area's scrolling follows the focus, as GTK's viewport does: the focused control is
// brought into sight with as little scrolling as it takes. A control may name the spot of it that
// matters instead, the memo its caret: a control taller than the area (the memo at a large text
// scale) would otherwise show its far edge and hide where the user types.
#pragma once

#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <sigc++/connection.h>

#include <functional>
#include <optional>
#include <vector>

namespace filemap::app {

struct FocusSpot {
  Gtk::Widget* control;
  // In the control's own pixels; nullopt, or a spot outside the control, shows it whole.
  std::function<std::optional<Gdk::Rectangle>()> spot;
};

class FocusInView {
 public:
  FocusInView(Gtk::Window& window, Gtk::ScrolledWindow& area, std::vector<FocusSpot> spots);
  ~FocusInView();
  FocusInView(const FocusInView&) = delete;
  FocusInView& operator=(const FocusInView&) = delete;

 private:
  void show_focus();

  Gtk::Window& window_;
  Gtk::ScrolledWindow& area_;
  std::vector<FocusSpot> spots_;
  sigc::connection focus_changed_;
  sigc::connection pending_;
};

}  // namespace filemap::app
