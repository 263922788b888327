#include "app/toolkit/focus_in_view.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/viewport.h>

#include <utility>

#include "memo/barrier.h"

namespace filemap::app {
namespace {

// [start, start + size) in the page's pixels, the page scrolled by `adjustment`: moved into the
// page, or to its start when it is larger.
void scroll_into_page(Gtk::Adjustment& adjustment, double start, double size) {
  const double page = adjustment.get_page_size();
  if (start < 0 || size > page) {
    adjustment.set_value(adjustment.get_value() + start);
  } else if (start + size > page) {
    adjustment.set_value(adjustment.get_value() + start + size - page);
  }
}

// The part of the focused control to show, in the control's own pixels.
graphene_rect_t spot_of(Gtk::Widget& control, const std::optional<Gdk::Rectangle>& spot) {
  const int width = control.get_width();
  const int height = control.get_height();
  if (spot && spot->get_x() >= 0 && spot->get_y() >= 0 &&
      spot->get_x() + spot->get_width() <= width && spot->get_y() + spot->get_height() <= height) {
    return GRAPHENE_RECT_INIT(static_cast<float>(spot->get_x()), static_cast<float>(spot->get_y()),
                              static_cast<float>(spot->get_width()),
                              static_cast<float>(spot->get_height()));
  }
  return GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
}

}  // namespace

FocusInView::FocusInView(Gtk::Window& window, Gtk::ScrolledWindow& area,
                         std::vector<FocusSpot> spots)
    : window_(window), area_(area), spots_(std::move(spots)) {
  // GTK's own following would show the whole control, the memo's bottom edge first.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(area_.get_child())) {
    viewport->set_scroll_to_focus(false);
  }
  focus_changed_ = window_.property_focus_widget().signal_changed().connect([this] {
    memo::barrier("FocusInView focus change", [this] {
      // After the event that moved the focus: a click that focuses the memo places its caret
      // first.
      pending_.disconnect();
      pending_ = Glib::signal_idle().connect([this] {
        memo::barrier("FocusInView", [this] { show_focus(); });
        return false;
      });
    });
  });
}

FocusInView::~FocusInView() {
  focus_changed_.disconnect();
  pending_.disconnect();
}

void FocusInView::show_focus() {
  Gtk::Widget* page = area_.get_child();
  Gtk::Widget* focus = window_.get_focus();
  if (page == nullptr || focus == nullptr || !focus->is_ancestor(*page)) {
    return;
  }
  Gtk::Widget* control = focus;
  std::optional<Gdk::Rectangle> spot;
  for (const FocusSpot& candidate : spots_) {
    if (focus == candidate.control || focus->is_ancestor(*candidate.control)) {
      control = candidate.control;
      spot = candidate.spot();
    }
  }
  // An entry's text is inside the entry's frame: the frame is shown.
  if (control == focus && GTK_IS_TEXT(focus->gobj()) && focus->get_parent() != nullptr) {
    control = focus->get_parent();
  }
  const graphene_rect_t shown = spot_of(*control, spot);
  // In the page's pixels, where (0, 0) is the corner in sight.
  graphene_point_t corner;
  if (!gtk_widget_compute_point(control->gobj(), page->gobj(), &shown.origin, &corner)) {
    return;
  }
  scroll_into_page(*area_.get_hadjustment(), corner.x, shown.size.width);
  scroll_into_page(*area_.get_vadjustment(), corner.y, shown.size.height);
}

}  // namespace filemap::app
