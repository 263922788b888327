// The window as GTK draws it, rendered to pixels: for a person to look at, and for tests that
// read the colours drawn.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace filemap::app::testing {

struct Pixel {
  int red;
  int green;
  int blue;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

class WindowPicture {
 public:
  // Waits for the window's next drawing and renders it; nullopt when GTK renders nothing.
  [[nodiscard]] static std::optional<WindowPicture> take(Gtk::Window& window);

  [[nodiscard]] bool save_png(const std::string& path) const;
  // The colour at a point in the window's coordinates.
  [[nodiscard]] Pixel at(int x, int y) const;

 private:
  explicit WindowPicture(GdkTexture* texture);

  std::shared_ptr<GdkTexture> texture_;
  int width_ = 0;
  std::vector<std::uint8_t> bgra_;
};

// How many of the points along the memo's first row the window draws darker than the memo's
// background there: the letters of its first line, which is to be shorter than the memo is wide.
// Waits for the window's next drawing; 0 when GTK renders nothing.
[[nodiscard]] int dark_points_on_the_first_row(Gtk::Window& window, Gtk::Widget& memo);

// A theme colour, as 8-bit channels.
[[nodiscard]] Pixel pixel_of(const Gdk::RGBA& colour);

}  // namespace filemap::app::testing
