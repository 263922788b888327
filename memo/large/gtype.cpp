#include "memo/large/gtype.h"

#include <initializer_list>

#include "memo/barrier.h"
#include "memo/large/accessible_text.h"

namespace filemap::memo::large {
namespace {

// A widget whose only job is to carry a CSS node of the text view's for its style.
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

G_DEFINE_TYPE(StyleNode, style_node, GTK_TYPE_WIDGET)
G_DEFINE_TYPE(StyleSelectionNode, style_selection_node, GTK_TYPE_WIDGET)

void style_node_init(StyleNode* /*node*/) {}
void style_node_class_init(StyleNodeClass* klass) {
  gtk_widget_class_set_css_name(GTK_WIDGET_CLASS(klass), "text");
}
void style_selection_node_init(StyleSelectionNode* /*node*/) {}
void style_selection_node_class_init(StyleSelectionNodeClass* klass) {
  gtk_widget_class_set_css_name(GTK_WIDGET_CLASS(klass), "selection");
}

struct LargeText {
  GtkWidget parent_instance;
  WidgetHooks* hooks;
  GtkAdjustment* hadjustment;
  GtkAdjustment* vadjustment;
  GtkScrollablePolicy hscroll_policy;
  GtkScrollablePolicy vscroll_policy;
  GtkWidget* text_node;
  GtkWidget* selection_node;
};
struct LargeTextClass {
  GtkWidgetClass parent_class;
};

enum Property : guint {
  kHadjustment = 1,
  kVadjustment,
  kHscrollPolicy,
  kVscrollPolicy,
};

void large_text_scrollable_init(GtkScrollableInterface* /*iface*/) {}

#if GTK_CHECK_VERSION(4, 14, 0)
void large_text_accessible_text_init(GtkAccessibleTextInterface* iface);

G_DEFINE_TYPE_WITH_CODE(LargeText, large_text, GTK_TYPE_WIDGET,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_SCROLLABLE, large_text_scrollable_init)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_ACCESSIBLE_TEXT,
                                                  large_text_accessible_text_init))
#else
G_DEFINE_TYPE_WITH_CODE(LargeText, large_text, GTK_TYPE_WIDGET,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_SCROLLABLE, large_text_scrollable_init))
#endif

LargeText* as_large_text(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, large_text_get_type(), LargeText);
}

void replace_adjustment(LargeText* self, GtkAdjustment** slot, GtkAdjustment* adjustment) {
  if (adjustment == nullptr) {
    adjustment = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
  }
  if (*slot == adjustment) {
    return;
  }
  g_object_ref_sink(adjustment);
  if (*slot != nullptr) {
    g_object_unref(*slot);
  }
  *slot = adjustment;
  if (slot == &self->vadjustment && self->hooks != nullptr) {
    barrier("large view: vadjustment", [&] { self->hooks->vadjustment_set(adjustment); });
  }
}

void large_text_set_property(GObject* object, guint id, const GValue* value, GParamSpec* property) {
  LargeText* self = as_large_text(object);
  switch (id) {
    case kHadjustment:
      replace_adjustment(self, &self->hadjustment, GTK_ADJUSTMENT(g_value_get_object(value)));
      break;
    case kVadjustment:
      replace_adjustment(self, &self->vadjustment, GTK_ADJUSTMENT(g_value_get_object(value)));
      break;
    case kHscrollPolicy:
      self->hscroll_policy = static_cast<GtkScrollablePolicy>(g_value_get_enum(value));
      break;
    case kVscrollPolicy:
      self->vscroll_policy = static_cast<GtkScrollablePolicy>(g_value_get_enum(value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
  }
}

void large_text_get_property(GObject* object, guint id, GValue* value, GParamSpec* property) {
  LargeText* self = as_large_text(object);
  switch (id) {
    case kHadjustment:
      g_value_set_object(value, self->hadjustment);
      break;
    case kVadjustment:
      g_value_set_object(value, self->vadjustment);
      break;
    case kHscrollPolicy:
      g_value_set_enum(value, self->hscroll_policy);
      break;
    case kVscrollPolicy:
      g_value_set_enum(value, self->vscroll_policy);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, property);
  }
}

void large_text_dispose(GObject* object) {
  LargeText* self = as_large_text(object);
  self->hooks = nullptr;
  g_clear_pointer(&self->selection_node, gtk_widget_unparent);
  g_clear_pointer(&self->text_node, gtk_widget_unparent);
  G_OBJECT_CLASS(large_text_parent_class)->dispose(object);
}

void large_text_finalize(GObject* object) {
  LargeText* self = as_large_text(object);
  g_clear_object(&self->hadjustment);
  g_clear_object(&self->vadjustment);
  G_OBJECT_CLASS(large_text_parent_class)->finalize(object);
}

void large_text_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  LargeText* self = as_large_text(widget);
  if (self->hooks != nullptr) {
    // A frame that fails draws no more of itself; the next one tries again.
    barrier("large view: snapshot", [&] { self->hooks->snapshot(snapshot); });
  }
}

void large_text_size_allocate(GtkWidget* widget, int width, int height, int /*baseline*/) {
  LargeText* self = as_large_text(widget);
  // Nothing scrolls sideways: lines wrap at the width.
  gtk_adjustment_configure(self->hadjustment, 0, 0, width, 1, width, width);
  if (self->hooks != nullptr) {
    // The view keeps what it had laid out last.
    barrier("large view: size_allocate", [&] { self->hooks->allocated(width, height); });
  }
}

void large_text_measure(GtkWidget* /*widget*/, GtkOrientation /*orientation*/, int /*for_size*/,
                        int* minimum, int* natural, int* minimum_baseline, int* natural_baseline) {
  // The scrolled window gives the size; the text asks for none of its own.
  *minimum = 1;
  *natural = 1;
  *minimum_baseline = -1;
  *natural_baseline = -1;
}

void large_text_init(LargeText* self) {
  self->hooks = nullptr;
  self->hadjustment = nullptr;
  self->vadjustment = nullptr;
  replace_adjustment(self, &self->hadjustment, nullptr);
  replace_adjustment(self, &self->vadjustment, nullptr);
  self->hscroll_policy = GTK_SCROLL_MINIMUM;
  self->vscroll_policy = GTK_SCROLL_MINIMUM;
  GtkWidget* widget = GTK_WIDGET(self);
  gtk_widget_add_css_class(widget, "view");
  gtk_widget_set_focusable(widget, TRUE);
  gtk_widget_set_focus_on_click(widget, TRUE);
  gtk_widget_set_overflow(widget, GTK_OVERFLOW_HIDDEN);
  gtk_widget_set_cursor_from_name(widget, "text");
  self->text_node = GTK_WIDGET(g_object_new(style_node_get_type(), nullptr));
  gtk_widget_set_visible(self->text_node, FALSE);
  gtk_widget_set_parent(self->text_node, widget);
  self->selection_node = GTK_WIDGET(g_object_new(style_selection_node_get_type(), nullptr));
  gtk_widget_set_visible(self->selection_node, FALSE);
  gtk_widget_set_parent(self->selection_node, self->text_node);
}

void large_text_class_init(LargeTextClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->set_property = large_text_set_property;
  object_class->get_property = large_text_get_property;
  object_class->dispose = large_text_dispose;
  object_class->finalize = large_text_finalize;
  g_object_class_override_property(object_class, kHadjustment, "hadjustment");
  g_object_class_override_property(object_class, kVadjustment, "vadjustment");
  g_object_class_override_property(object_class, kHscrollPolicy, "hscroll-policy");
  g_object_class_override_property(object_class, kVscrollPolicy, "vscroll-policy");
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->snapshot = large_text_snapshot;
  widget_class->size_allocate = large_text_size_allocate;
  widget_class->measure = large_text_measure;
  gtk_widget_class_set_css_name(widget_class, "textview");
  gtk_widget_class_set_accessible_role(widget_class, GTK_ACCESSIBLE_ROLE_TEXT_BOX);
}

#if GTK_CHECK_VERSION(4, 14, 0)
// None once the view is gone.
const AccessibleText* answers(GtkAccessibleText* self) {
  const WidgetHooks* hooks = as_large_text(self)->hooks;
  return hooks != nullptr ? &hooks->accessible_text() : nullptr;
}

// GTK takes what these return as the text's, NUL-terminated, never none.
GBytes* or_empty(GBytes* contents) {
  static const char kEmpty[] = "";
  return contents != nullptr ? contents : g_bytes_new_static(kEmpty, sizeof kEmpty);
}

GBytes* large_text_get_contents(GtkAccessibleText* self, unsigned start, unsigned end) {
  return or_empty(barrier("large view: accessible contents", [&]() -> GBytes* {
    const AccessibleText* text = answers(self);
    return text != nullptr ? text->contents(start, end) : nullptr;
  }));
}

GBytes* large_text_get_contents_at(GtkAccessibleText* self, unsigned offset,
                                   GtkAccessibleTextGranularity granularity, unsigned* start,
                                   unsigned* end) {
  *start = 0;
  *end = 0;
  return or_empty(barrier("large view: accessible contents at", [&]() -> GBytes* {
    const AccessibleText* text = answers(self);
    return text != nullptr ? text->contents_at(offset, granularity, start, end) : nullptr;
  }));
}

unsigned large_text_get_caret_position(GtkAccessibleText* self) {
  return barrier("large view: accessible caret", [&]() -> unsigned {
    const AccessibleText* text = answers(self);
    return text != nullptr ? text->caret() : 0;
  });
}

gboolean large_text_get_selection(GtkAccessibleText* self, gsize* count,
                                  GtkAccessibleTextRange** ranges) {
  *count = 0;
  return barrier("large view: accessible selection", [&]() -> gboolean {
    const AccessibleText* text = answers(self);
    return text != nullptr && text->selection(count, ranges) ? TRUE : FALSE;
  });
}

// The text has no attributes of its own; GTK reads the lists without checking for none.
void no_attributes(char*** names, char*** values) {
  if (names != nullptr) {
    *names = g_new0(char*, 1);
  }
  if (values != nullptr) {
    *values = g_new0(char*, 1);
  }
}

gboolean large_text_get_attributes(GtkAccessibleText* /*self*/, unsigned /*offset*/, gsize* count,
                                   GtkAccessibleTextRange** ranges, char*** names, char*** values) {
  return barrier("large view: accessible attributes", [&]() -> gboolean {
    *count = 0;
    if (ranges != nullptr) {
      *ranges = nullptr;
    }
    no_attributes(names, values);
    return FALSE;
  });
}

void large_text_get_default_attributes(GtkAccessibleText* /*self*/, char*** names, char*** values) {
  barrier("large view: accessible default attributes", [&] { no_attributes(names, values); });
}

void large_text_accessible_text_init(GtkAccessibleTextInterface* iface) {
  iface->get_contents = large_text_get_contents;
  iface->get_contents_at = large_text_get_contents_at;
  iface->get_caret_position = large_text_get_caret_position;
  iface->get_selection = large_text_get_selection;
  iface->get_attributes = large_text_get_attributes;
  iface->get_default_attributes = large_text_get_default_attributes;
}
#endif

}  // namespace

GtkWidget* new_text_widget(WidgetHooks& hooks) {
  auto* self = static_cast<LargeText*>(g_object_new(large_text_get_type(), nullptr));
  self->hooks = &hooks;
  return GTK_WIDGET(self);
}

void detach_hooks(GtkWidget* widget) {
  as_large_text(widget)->hooks = nullptr;
}

GtkAdjustment* vadjustment_of(GtkWidget* widget) {
  return as_large_text(widget)->vadjustment;
}

GtkStyleContext* text_style(GtkWidget* widget) {
  return gtk_widget_get_style_context(as_large_text(widget)->text_node);
}

GtkStyleContext* selection_style(GtkWidget* widget) {
  return gtk_widget_get_style_context(as_large_text(widget)->selection_node);
}

void set_style_focus(GtkWidget* widget, bool focused) {
  LargeText* self = as_large_text(widget);
  const auto flags =
      static_cast<GtkStateFlags>(GTK_STATE_FLAG_FOCUSED | GTK_STATE_FLAG_FOCUS_WITHIN);
  for (GtkWidget* node : {self->text_node, self->selection_node}) {
    if (focused) {
      gtk_widget_set_state_flags(node, flags, FALSE);
    } else {
      gtk_widget_unset_state_flags(node, flags);
    }
  }
}

}  // namespace filemap::memo::large
