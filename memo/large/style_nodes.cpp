/*
 * Two bare GtkWidget subclasses give CSS something to match, nested as view, text, selection. From
 * GTK 4.10 on they are real children: the layout phase must allocate them before a frame draws
 * them, and a draw call renders a node through its parent. Before 4.10 they stay hidden, and
 * colours and backgrounds come from their style contexts, using the size kept in StyleNodes. The
 * view adds the nodes, passes on its size and focus, and has to remove them before it goes.
 */
#include "memo/large/style_nodes.h"

#include <initializer_list>

namespace filemap::memo::large {
namespace {

struct StyleNode {
  GtkWidget parent_instance;
};
struct StyleNodeClass {
  GtkWidgetClass parent_class;
};
struct StyleSelectionNode {
  GtkWidget parent_instance;
};
struct StyleSelectionNodeClass {
  GtkWidgetClass parent_class;
};

// The macro generates style_node_get_type and calls style_node_init and style_node_class_init by
// those names, so renaming one of them breaks the build.
G_DEFINE_TYPE(StyleNode, style_node, GTK_TYPE_WIDGET)
G_DEFINE_TYPE(StyleSelectionNode, style_selection_node, GTK_TYPE_WIDGET)

void style_node_init(StyleNode* /*node*/) {}
void style_selection_node_init(StyleSelectionNode* /*node*/) {}

#if GTK_CHECK_VERSION(4, 10, 0)
// GTK draws a node's background before this; the selection below the text node is drawn by the
// view, box by box.
void draw_nothing(GtkWidget* /*node*/, GtkSnapshot* /*snapshot*/) {}

// The measured sizes are dropped: the node gets the whole width and height whatever it asks for.
// The -1 says that there is no baseline.
void allocate_whole(GtkWidget* node, int width, int height) {
  // GTK measures every widget before it is allocated.
  int minimum = 0;
  int natural = 0;
  gtk_widget_measure(node, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
  gtk_widget_measure(node, GTK_ORIENTATION_VERTICAL, width, &minimum, &natural, nullptr, nullptr);
  gtk_widget_allocate(node, width, height, -1, nullptr);
}

// Runs inside the text node's own allocation, so allocating that node is enough to size the
// selection node below it too. The child must exist by then.
void text_node_size_allocate(GtkWidget* node, int width, int height, int /*baseline*/) {
  allocate_whole(gtk_widget_get_first_child(node), width, height);
}

// GtkWidget's default snapshot draws the children, which would paint the selection's background
// over the whole view along with the text's; hence the empty handler.
void drawn_as_child(GtkWidgetClass* klass) {
  klass->snapshot = draw_nothing;
  gtk_widget_class_set_accessible_role(klass, GTK_ACCESSIBLE_ROLE_PRESENTATION);
}
#endif

void style_node_class_init(StyleNodeClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_css_name(widget_class, "text");
#if GTK_CHECK_VERSION(4, 10, 0)
  drawn_as_child(widget_class);
  widget_class->size_allocate = text_node_size_allocate;
#endif
}

void style_selection_node_class_init(StyleSelectionNodeClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_css_name(widget_class, "selection");
#if GTK_CHECK_VERSION(4, 10, 0)
  drawn_as_child(widget_class);
#endif
}

// The new object's reference is floating and gtk_widget_set_parent takes it over. The returned
// pointer is therefore borrowed from the parent and good until the node is unparented.
GtkWidget* new_node(GType type, GtkWidget* parent) {
  GtkWidget* node = GTK_WIDGET(g_object_new(type, nullptr));
#if GTK_CHECK_VERSION(4, 10, 0)
  gtk_widget_set_can_target(node, FALSE);
  gtk_widget_set_can_focus(node, FALSE);
#else
  gtk_widget_set_visible(node, FALSE);
#endif
  gtk_widget_set_parent(node, parent);
  return node;
}

GdkRGBA colour_of(GtkWidget* node) {
  GdkRGBA colour{};
#if GTK_CHECK_VERSION(4, 10, 0)
  gtk_widget_get_color(node, &colour);
#else
  gtk_style_context_get_color(gtk_widget_get_style_context(node), &colour);
#endif
  return colour;
}

}  // namespace

StyleNodes add_style_nodes(GtkWidget* view) {
  StyleNodes nodes;
  nodes.text = new_node(style_node_get_type(), view);
  nodes.selection = new_node(style_selection_node_get_type(), nodes.text);
  return nodes;
}

// Child before parent: the text node holds the selection node, so it has to be empty when it goes.
// Both pointers end up null, and a second call does nothing.
void remove_style_nodes(StyleNodes& nodes) {
  g_clear_pointer(&nodes.selection, gtk_widget_unparent);
  g_clear_pointer(&nodes.text, gtk_widget_unparent);
}

void allocate_style_nodes(StyleNodes& nodes, int width, int height) {
  nodes.width = width;
  nodes.height = height;
#if GTK_CHECK_VERSION(4, 10, 0)
  allocate_whole(nodes.text, width, height);
#endif
}

void focus_style_nodes(const StyleNodes& nodes, bool focused) {
  // GTK does not pass these flags down from a parent, so each node is given them. FALSE adds them
  // to the flags already set instead of replacing those.
  const auto flags =
      static_cast<GtkStateFlags>(GTK_STATE_FLAG_FOCUSED | GTK_STATE_FLAG_FOCUS_WITHIN);
  for (GtkWidget* node : {nodes.text, nodes.selection}) {
    if (focused) {
      gtk_widget_set_state_flags(node, flags, FALSE);
    } else {
      gtk_widget_unset_state_flags(node, flags);
    }
  }
}

GdkRGBA text_colour(const StyleNodes& nodes) {
  return colour_of(nodes.text);
}

GdkRGBA selection_colour(const StyleNodes& nodes) {
  return colour_of(nodes.selection);
}

void draw_text_background(const StyleNodes& nodes, GtkSnapshot* snapshot) {
#if GTK_CHECK_VERSION(4, 10, 0)
  gtk_widget_snapshot_child(gtk_widget_get_parent(nodes.text), nodes.text, snapshot);
#else
  gtk_snapshot_render_background(snapshot, gtk_widget_get_style_context(nodes.text), 0, 0,
                                 nodes.width, nodes.height);
#endif
}

void draw_selection_background(const StyleNodes& nodes, GtkSnapshot* snapshot,
                               const graphene_rect_t& box,
                               [[maybe_unused]] const graphene_point_t& origin) {
#if GTK_CHECK_VERSION(4, 10, 0)
  // The node covers the view and shows through the box: the same as its background drawn in the
  // box for a background of one colour, all that GTK's own view draws of a selection.
  gtk_snapshot_push_clip(snapshot, &box);
  // The clip above is pushed before the shift, so `box` is read in the snapshot's own coordinates.
  // With an origin of (2, 40) the node is drawn from (-2, -40), which is the view's corner.
  // Restore and pop undo the two in reverse order.
  gtk_snapshot_save(snapshot);
  const graphene_point_t view_origin = GRAPHENE_POINT_INIT(-origin.x, -origin.y);
  gtk_snapshot_translate(snapshot, &view_origin);
  gtk_widget_snapshot_child(nodes.text, nodes.selection, snapshot);
  gtk_snapshot_restore(snapshot);
  gtk_snapshot_pop(snapshot);
#else
  gtk_snapshot_render_background(snapshot, gtk_widget_get_style_context(nodes.selection),
                                 box.origin.x, box.origin.y, box.size.width, box.size.height);
#endif
}

}  // namespace filemap::memo::large
