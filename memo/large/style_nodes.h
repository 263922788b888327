// The text view's CSS nodes under the large view's widget: "text", whose colour and background
// the text takes, and below it "selection", whose colours the selection takes, so that themes and
// the memo's style sheet colour the view as they colour GTK's text view. Each is a widget that
// only carries its style. GTK 4.8 reads and draws a style through a widget's style context, so
// there the nodes stay hidden. GTK 4.10 deprecates style contexts and has no call that draws a
// node's background: there the nodes are shown, as large as the view, never targeted and hidden
// from screen readers, and the view draws them as children, each only its own background.
#pragma once

#include <gtk/gtk.h>

namespace filemap::memo::large {

struct StyleNodes {
  GtkWidget* text = nullptr;
  GtkWidget* selection = nullptr;
  int width = 0;
  int height = 0;
};

// The nodes, made under the view's widget.
[[nodiscard]] StyleNodes add_style_nodes(GtkWidget* view);
void remove_style_nodes(StyleNodes& nodes);
// In the view's layout phase: the view's size.
void allocate_style_nodes(StyleNodes& nodes, int width, int height);
// The view's focus, which the nodes take as GTK's view's own nodes do (themes colour a focused
// selection apart).
void focus_style_nodes(const StyleNodes& nodes, bool focused);

[[nodiscard]] GdkRGBA text_colour(const StyleNodes& nodes);
[[nodiscard]] GdkRGBA selection_colour(const StyleNodes& nodes);
// The text's background over the whole view, in the view's coordinates.
void draw_text_background(const StyleNodes& nodes, GtkSnapshot* snapshot);
// The selection's background in `box`, where the snapshot's coordinates are the view's moved by
// `origin`.
void draw_selection_background(const StyleNodes& nodes, GtkSnapshot* snapshot,
                               const graphene_rect_t& box, const graphene_point_t& origin);

}  // namespace filemap::memo::large
