// A picture of the window with a file shown, for a person to look at; not compared by pixel.

#include <gtkmm/snapshot.h>
#include <gtkmm/widgetpaintable.h>

#include "form_harness.h"

namespace filemap::app::testing {
namespace {

using Screenshot = FormTest;

TEST_F(Screenshot, OfTheWindowWithAFileShown) {
  const std::string path = folder.write(
      "shown.txt",
      "\xcf\xf0\xe8\xec\xe5\xf0 \xf2\xe5\xea\xf1\xf2\xe0 \xe2 windows-1251.\r\n"
      "A long line that the memo wraps at its width, at a word boundary where there is one.\r\n"
      "\xc5\xf9\xb8 \xf1\xf2\xf0\xee\xea\xe0.\r\n");
  show_file(path);
  ASSERT_TRUE(message_boxes().empty());
  flush_events();

  // The paintable takes the window's picture when the window next draws itself.
  const auto paintable = Gtk::WidgetPaintable::create(*form);
  bool drawn = false;
  paintable->signal_invalidate_contents().connect([&drawn] { drawn = true; });
  form->queue_draw();
  ASSERT_TRUE(run_until([&drawn] { return drawn; }));
  const auto snapshot = Gtk::Snapshot::create();
  const int width = form->get_width();
  const int height = form->get_height();
  paintable->snapshot(snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_to_node(snapshot->gobj());
  ASSERT_NE(node, nullptr);
  const graphene_rect_t viewport =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(
      gtk_native_get_renderer(GTK_NATIVE(form->gobj())), node, &viewport);
  gsk_render_node_unref(node);
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(gdk_texture_save_to_png(texture, FILEMAP_SCREENSHOT));
  g_object_unref(texture);
}

}  // namespace
}  // namespace filemap::app::testing
