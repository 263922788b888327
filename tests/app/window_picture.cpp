/*
 * Renders a window off screen and gives its pixels to tests as plain colours. A picture starts in
 * take(), which waits for a draw, turns the recorded drawing into a texture and hands that to the
 * constructor, where the pixels are copied to memory once. Later reads use that copy, while the
 * PNG is written from the texture, so both show the same moment whatever the window does next.
 */
#include "window_picture.h"

#include <gtkmm/snapshot.h>
#include <gtkmm/widgetpaintable.h>

#include <cmath>

#include "tests/support/main_loop.h"

namespace filemap::app::testing {

using filemap::testing::run_until;

std::optional<WindowPicture> WindowPicture::take(Gtk::Window& window) {
  // The paintable takes the window's picture when the window next draws itself.
  const auto paintable = Gtk::WidgetPaintable::create(window);
  bool drawn = false;
  paintable->signal_invalidate_contents().connect([&drawn] { drawn = true; });
  // Asked for after the handler is connected, so the signal of this drawing cannot be missed.
  window.queue_draw();
  if (!run_until([&drawn] { return drawn; })) {
    return std::nullopt;
  }
  const auto snapshot = Gtk::Snapshot::create();
  const int width = window.get_width();
  const int height = window.get_height();
  paintable->snapshot(snapshot, width, height);
  GskRenderNode* node = gtk_snapshot_to_node(snapshot->gobj());
  if (node == nullptr) {
    return std::nullopt;
  }
  // The viewport starts at the window's origin and has its size, so a point in the window is the
  // same point in the picture.
  const graphene_rect_t viewport =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
  GdkTexture* texture = gsk_renderer_render_texture(
      gtk_native_get_renderer(GTK_NATIVE(window.gobj())), node, &viewport);
  // Released before the texture is checked, so the node is freed on both paths.
  gsk_render_node_unref(node);
  if (texture == nullptr) {
    return std::nullopt;
  }
  return WindowPicture(texture);
}

// Takes over the caller's reference to the texture; copies of the picture share it, and the last
// one drops it.
WindowPicture::WindowPicture(GdkTexture* texture)
    : texture_(texture, &g_object_unref), width_(gdk_texture_get_width(texture)) {
  const auto stride = static_cast<std::size_t>(width_) * 4;
  bgra_.resize(stride * static_cast<std::size_t>(gdk_texture_get_height(texture)));
  // Cairo's native 32-bit format, premultiplied: on a little-endian machine blue comes first.
  gdk_texture_download(texture, bgra_.data(), stride);
}

bool WindowPicture::save_png(const std::string& path) const {
  return gdk_texture_save_to_png(texture_.get(), path.c_str());
}

// The point must lie inside the picture, as nothing checks it here. In a picture 200 wide, (3, 2)
// starts at byte (2 * 200 + 3) * 4 = 1612, with red at 1614.
Pixel WindowPicture::at(int x, int y) const {
  const std::size_t offset = (static_cast<std::size_t>(y) * width_ + x) * 4;
  return {bgra_[offset + 2], bgra_[offset + 1], bgra_[offset]};
}

int dark_points_on_the_first_row(Gtk::Window& window, Gtk::Widget& memo) {
  const auto picture = WindowPicture::take(window);
  graphene_point_t corner{0, 0};
  if (!picture ||
      !gtk_widget_compute_point(memo.gobj(), GTK_WIDGET(window.gobj()), &corner, &corner)) {
    return 0;
  }
  const auto left = static_cast<int>(corner.x);
  const auto top = static_cast<int>(corner.y);
  // The first row's far end, past its short line.
  const Pixel background = picture->at(left + memo.get_width() - 30, top + 8);
  int dark = 0;
  for (int row = top + 2; row < top + 14; ++row) {
    for (int column = left + 4; column < left + 120; ++column) {
      const Pixel pixel = picture->at(column, row);
      // The channels are compared as a sum: on white, 765, a point counts below 615, so a grey of
      // 200 (600) counts and one of 210 (630) does not.
      if (pixel.red + pixel.green + pixel.blue + 150 <
          background.red + background.green + background.blue) {
        ++dark;
      }
    }
  }
  return dark;
}

// Rounds rather than cuts off: a channel of 0.5 is 127.5 and becomes 128.
Pixel pixel_of(const Gdk::RGBA& colour) {
  return {static_cast<int>(std::lround(colour.get_red() * 255)),
          static_cast<int>(std::lround(colour.get_green() * 255)),
          static_cast<int>(std::lround(colour.get_blue() * 255))};
}

}  // namespace filemap::app::testing
