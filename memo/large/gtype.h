// The large view's widget type as GTK sees it: a GtkWidget that implements GtkScrollable, with
// the text view's CSS name ("textview", style class "view") and, as style-only children, its
// "text" and "selection" nodes (style_nodes.h), so that themes and the memo's style sheet colour
// it as they colour GTK's text view. Its virtual functions call the view's hooks. From GTK 4.14 it
// is a GtkAccessibleText too, whose questions the view's AccessibleText answers.
#pragma once

#include <gtk/gtk.h>

#include "memo/large/style_nodes.h"

namespace filemap::memo::large {

class AccessibleText;

class WidgetHooks {
 public:
  WidgetHooks() = default;
  WidgetHooks(const WidgetHooks&) = delete;
  WidgetHooks& operator=(const WidgetHooks&) = delete;
  virtual void snapshot(GtkSnapshot* snapshot) = 0;
  virtual void allocated(int width, int height) = 0;
  virtual void vadjustment_set(GtkAdjustment* adjustment) = 0;
#if GTK_CHECK_VERSION(4, 14, 0)
  [[nodiscard]] virtual const AccessibleText& accessible_text() const = 0;
#endif

 protected:
  ~WidgetHooks() = default;
};

// A new widget (floating reference) that calls `hooks` until detach_hooks.
[[nodiscard]] GtkWidget* new_text_widget(WidgetHooks& hooks);
void detach_hooks(GtkWidget* widget);
[[nodiscard]] GtkAdjustment* vadjustment_of(GtkWidget* widget);
// The text node (text colour and background) and the selection node.
[[nodiscard]] const StyleNodes& style_nodes(GtkWidget* widget);
// The style nodes take the widget's focus, as GTK's view's own nodes do (themes colour a
// focused selection apart).
void set_style_focus(GtkWidget* widget, bool focused);

}  // namespace filemap::memo::large
