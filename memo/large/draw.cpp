#include <gdk/gdk.h>

#include <algorithm>
#include <array>

#include "memo/large/text.h"

namespace filemap::memo::large {
namespace {

// The characters [from, to) of the layout, drawn at `origin` of the view, in the selection's
// colours.
void draw_selected(GtkSnapshot* snapshot, const StyleNodes& style, const graphene_point_t& origin,
                   PangoLayout* layout, int from, int to, double width) {
  const std::array<int, 2> range{from, to};
  cairo_region_t* region = gdk_pango_layout_get_clip_region(layout, 0, 0, range.data(), 1);
  const GdkRGBA color = selection_colour(style);
  for (int i = 0; i < cairo_region_num_rectangles(region); ++i) {
    cairo_rectangle_int_t box{};
    cairo_region_get_rectangle(region, i, &box);
    // An empty row (a selected line break) still shows a little of the selection.
    const double box_width = box.width > 0 ? box.width : std::min(4.0, width);
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(static_cast<float>(box.x), static_cast<float>(box.y),
                           static_cast<float>(box_width), static_cast<float>(box.height));
    gtk_snapshot_push_clip(snapshot, &bounds);
    draw_selection_background(style, snapshot, bounds, origin);
    gtk_snapshot_append_layout(snapshot, layout, &color);
    gtk_snapshot_pop(snapshot);
  }
  cairo_region_destroy(region);
}

}  // namespace

void LargeText::snapshot(GtkSnapshot* snapshot) {
  check_font();
  const StyleNodes& style = style_nodes(widget_->gobj());
  draw_text_background(style, snapshot);
  const GdkRGBA color = text_colour(style);
  const std::size_t selected_begin = std::min(selection_.anchor, selection_.caret);
  const std::size_t selected_end = std::max(selection_.anchor, selection_.caret);
  const double text_width = std::max(1, width_ - 2 * kSideMargin);
  for (const Place& place : visible()) {
    const Laid& laid = *place.laid;
    gtk_snapshot_save(snapshot);
    const graphene_point_t origin =
        GRAPHENE_POINT_INIT(static_cast<float>(kSideMargin), static_cast<float>(place.y));
    gtk_snapshot_translate(snapshot, &origin);
    // A segment whose last row runs on draws the rows above it only: the next segment draws that
    // one. Ink reaching above its first row still shows.
    const bool runs_on = !laid.segment.ends_line;
    if (runs_on) {
      const graphene_rect_t drawn =
          GRAPHENE_RECT_INIT(static_cast<float>(-kSideMargin), static_cast<float>(-height_),
                             static_cast<float>(width_), static_cast<float>(height_ + laid.height));
      gtk_snapshot_push_clip(snapshot, &drawn);
    }
    gtk_snapshot_append_layout(snapshot, laid.layout->gobj(), &color);
    const std::size_t from = std::max(selected_begin, laid.begin);
    const std::size_t to = std::min(selected_end, laid.segment.next);
    if (from < to) {
      const int first = display_index(laid, std::min(from, laid.segment.end));
      // A selected line break shows as a selected end of the row.
      const int last = to > laid.segment.end ? static_cast<int>(laid.text.utf8.size()) + 1
                                             : display_index(laid, to);
      draw_selected(snapshot, style, origin, laid.layout->gobj(), first, last, text_width);
    }
    if (runs_on) {
      gtk_snapshot_pop(snapshot);
    }
    gtk_snapshot_restore(snapshot);
  }
  if (focused_ && caret_on_) {
    if (const auto caret = caret_rectangle()) {
      const graphene_rect_t bar =
          GRAPHENE_RECT_INIT(static_cast<float>(caret->get_x()), static_cast<float>(caret->get_y()),
                             1.0F, static_cast<float>(caret->get_height()));
      gtk_snapshot_append_color(snapshot, &color, &bar);
    }
  }
}

std::vector<LargeText::DrawnRow> LargeText::rows_drawn() {
  std::vector<DrawnRow> rows;
  for (const Place& place : visible()) {
    const Laid& laid = *place.laid;
    for (int line = 0; line < laid.rows; ++line) {
      const int start = laid.layout->get_line(line)->get_start_index();
      const double top =
          place.y + static_cast<double>(laid.layout->index_to_pos(start).get_y()) / PANGO_SCALE;
      if (top < height_) {
        rows.push_back(
            {laid.begin + laid.text.byte_of_display(static_cast<std::size_t>(start)), top});
      }
    }
  }
  // A row above the view is one whose next row starts at its top or above.
  std::size_t above = 0;
  while (above + 1 < rows.size() && rows[above + 1].top <= 0) {
    ++above;
  }
  rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(above));
  return rows;
}

}  // namespace filemap::memo::large
