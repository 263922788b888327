/*
 * Registers the GTK widget type behind the large view and passes its drawing, sizing and
 * accessibility calls on to a WidgetHooks object. The widget itself holds the two adjustments, the
 * scroll policies and the style nodes; text and layout are left to the hooks. new_text_widget
 * builds the object first and sets the hooks pointer afterwards, so callbacks that use the pointer
 * check it for null. detach_hooks or disposal clears it again, after which the widget can live on
 * but draws nothing and answers accessibility queries with empty results.
 */
#include "memo/large/gtype.h"

#include "memo/barrier.h"
#include "memo/large/accessible_text.h"

namespace filemap::memo::large {
namespace {

// The parent instance has to come first, since GObject casts between the two types by address.
// `hooks` is borrowed and is null during construction and after detach_hooks or dispose. Each
// adjustment slot owns one reference.
struct LargeText {
  GtkWidget parent_instance;
  WidgetHooks* hooks;
  GtkAdjustment* hadjustment;
  GtkAdjustment* vadjustment;
  GtkScrollablePolicy hscroll_policy;
  GtkScrollablePolicy vscroll_policy;
  StyleNodes style_nodes;
};
struct LargeTextClass {
  GtkWidgetClass parent_class;
};

// GObject reserves property id 0, so the ids start at 1.
enum Property : guint {
  kHadjustment = 1,
  kVadjustment,
  kHscrollPolicy,
  kVscrollPolicy,
};

// GtkScrollable is met by the four overridden properties; its interface needs no function filled
// in here.
void large_text_scrollable_init(GtkScrollableInterface* /*iface*/) {}

#if GTK_CHECK_VERSION(4, 14, 0)
// Declared ahead because the type macro below names it, while its body needs the answering
// functions defined further down.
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

// Puts an adjustment in a slot of this widget. Null is replaced by a fresh all-zero adjustment, so
// after large_text_init neither slot is empty until finalize, and code such as size_allocate can
// use it unchecked.
void replace_adjustment(LargeText* self, GtkAdjustment** slot, GtkAdjustment* adjustment) {
  if (adjustment == nullptr) {
    adjustment = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
  }
  if (*slot == adjustment) {
    return;
  }
  // Sinking takes over the floating reference of a new adjustment, or adds a reference to one that
  // somebody else already owns. Either way the slot ends up with exactly one of its own, which the
  // next replacement or finalize drops.
  g_object_ref_sink(adjustment);
  if (*slot != nullptr) {
    g_object_unref(*slot);
  }
  *slot = adjustment;
  // Only the vertical slot concerns the view. The slot is filled before the hook runs, so a hook
  // that calls vadjustment_of sees the new adjustment.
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

// The hooks go first, so that nothing set off by the rest of the teardown calls into the view. The
// adjustments stay until finalize, because vadjustment_of may still be asked for one in between.
void large_text_dispose(GObject* object) {
  LargeText* self = as_large_text(object);
  self->hooks = nullptr;
  remove_style_nodes(self->style_nodes);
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

// The horizontal range is made exactly one page wide: at width 800 the upper bound and the page
// size are both 800, which leaves 0 as the only possible value. The style nodes get their size
// before the hook runs.
void large_text_size_allocate(GtkWidget* widget, int width, int height, int /*baseline*/) {
  LargeText* self = as_large_text(widget);
  // Nothing scrolls sideways: lines wrap at the width.
  gtk_adjustment_configure(self->hadjustment, 0, 0, width, 1, width, width);
  allocate_style_nodes(self->style_nodes, width, height);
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

// The slots must be null before replace_adjustment, which unreferences whatever it finds there.
// With `hooks` still null, these first adjustments are not reported through vadjustment_set.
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
  self->style_nodes = add_style_nodes(widget);
}

// The scroll properties are declared by GtkScrollable, so they are overridden under this class's
// ids rather than installed anew.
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

// or_empty stands outside the barrier, so a null from the barrier itself becomes empty text just
// as a null from the lambda does.
GBytes* large_text_get_contents(GtkAccessibleText* self, unsigned start, unsigned end) {
  return or_empty(barrier("large view: accessible contents", [&]() -> GBytes* {
    const AccessibleText* text = answers(self);
    return text != nullptr ? text->contents(start, end) : nullptr;
  }));
}

// The range is zeroed before the barrier, so that an answer without a view is the empty range from
// 0 to 0.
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

// The count is set before anything can fail, so a FALSE result comes with a count of 0.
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
  // Each list is a newly allocated array holding only its terminating null, so every caller gets
  // one of its own to free. Either pointer may be null when the caller does not want that list.
  if (names != nullptr) {
    *names = g_new0(char*, 1);
  }
  if (values != nullptr) {
    *values = g_new0(char*, 1);
  }
}

// FALSE says that there are no attributes at this offset, yet the outputs are still filled in, for
// callers that read them regardless.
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

// `hooks` is kept by address and not owned: it has to outlive the widget, or detach_hooks must be
// called before it goes. Adjustments set during g_object_new come too early for the hook, so the
// starting one is to be read with vadjustment_of.
GtkWidget* new_text_widget(WidgetHooks& hooks) {
  auto* self = static_cast<LargeText*>(g_object_new(large_text_get_type(), nullptr));
  self->hooks = &hooks;
  return GTK_WIDGET(self);
}

// After this the widget may outlive the view, for instance while its parent still holds a
// reference.
void detach_hooks(GtkWidget* widget) {
  as_large_text(widget)->hooks = nullptr;
}

// The pointer is borrowed and can be replaced whenever the scrollable property is set;
// vadjustment_set tells of the change.
GtkAdjustment* vadjustment_of(GtkWidget* widget) {
  return as_large_text(widget)->vadjustment;
}

const StyleNodes& style_nodes(GtkWidget* widget) {
  return as_large_text(widget)->style_nodes;
}

void set_style_focus(GtkWidget* widget, bool focused) {
  focus_style_nodes(as_large_text(widget)->style_nodes, focused);
}

}  // namespace filemap::memo::large
