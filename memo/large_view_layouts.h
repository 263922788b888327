// The large view's laid-out segments: a Pango layout each, wrapped at the view's width, kept for
// the segments shown lately. What is dropped is freed a few layouts at a time when the main loop
// is idle, since freeing hundreds at once stalls a frame.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/widget.h>
#include <pangomm/layout.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/document.h"
#include "memo/large_view_segments.h"

namespace filemap::memo::large {

struct Laid {
  Segment segment;
  DisplayText text;
  Glib::RefPtr<Pango::Layout> layout;
  double height = 0;
  std::uint64_t used = 0;
};

class LayoutCache {
 public:
  // measured is told of each new layout's bytes (its line break included) and height.
  LayoutCache(Gtk::Widget& widget, std::function<void(std::size_t, double)> measured);
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;
  ~LayoutCache();

  [[nodiscard]] std::shared_ptr<const Laid> get(const document::Document& document,
                                                const Segment& segment);
  [[nodiscard]] double height(const document::Document& document, const Segment& segment) {
    return get(document, segment)->height;
  }
  // Pango units; 0 before the first allocation.
  void set_width(int width);
  [[nodiscard]] int width() const { return width_; }
  // Everything laid out so far is dropped (the text, its font or its width changed).
  void clear();

 private:
  void retire(std::shared_ptr<const Laid> laid);
  bool free_some();

  Gtk::Widget& widget_;
  std::function<void(std::size_t, double)> measured_;
  std::unordered_map<std::size_t, std::shared_ptr<Laid>> laid_;
  std::vector<std::shared_ptr<const Laid>> retired_;
  sigc::connection freeing_;
  std::uint64_t clock_ = 0;
  int width_ = 0;
};

}  // namespace filemap::memo::large
