// The large view's laid-out segments: a Pango layout each, wrapped at the view's width, kept for
// the segments shown lately. What is dropped is freed a few layouts at a time when the main loop
// is idle, since freeing hundreds at once stalls a frame.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/widget.h>
#include <pangomm/attrlist.h>
#include <pangomm/layout.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.h"
#include "editing/segments.h"

namespace filemap::memo::large {

struct Laid {
  editing::Segment segment;
  editing::DisplayText text;
  Glib::RefPtr<Pango::Layout> layout;
  double height = 0;
  std::uint64_t used = 0;
  int preedit_caret = -1;  // with a pre-edit laid in: the caret's index inside it
};

// What an input method is composing, shown in the text at the caret until it commits.
struct Preedit {
  editing::Segment segment;  // the caret's
  std::size_t at = 0;        // the caret's byte
  std::string utf8;
  int cursor = 0;              // in characters of utf8
  Pango::AttrList attributes;  // the input method's, over utf8
};

class LayoutCache {
 public:
  // measured is told of each new layout's bytes (its line break included) and height.
  LayoutCache(Gtk::Widget& widget, std::function<void(std::size_t, double)> measured);
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;
  ~LayoutCache();

  [[nodiscard]] std::shared_ptr<const Laid> get(const document::Document& document,
                                                const editing::Segment& segment);
  [[nodiscard]] double height(const document::Document& document, const editing::Segment& segment) {
    return get(document, segment)->height;
  }
  // Pango units; 0 before the first allocation.
  void set_width(int width);
  [[nodiscard]] int width() const { return width_; }
  // Everything laid out so far is dropped (the text, its font or its width changed).
  void clear();
  // The segments holding any of bytes [begin, end) are laid out again when next asked for.
  void forget_overlapping(std::size_t begin, std::size_t end);
  // The caret's segment is laid out again with this pre-edit in it, or without one.
  void set_preedit(std::optional<Preedit> preedit);

 private:
  void retire(std::shared_ptr<const Laid> laid);
  void forget(const editing::Segment& segment);
  void lay_in(Laid& laid) const;
  bool free_some();

  Gtk::Widget& widget_;
  std::function<void(std::size_t, double)> measured_;
  std::unordered_map<std::size_t, std::shared_ptr<Laid>> laid_;
  std::vector<std::shared_ptr<const Laid>> retired_;
  std::optional<Preedit> preedit_;
  sigc::connection freeing_;
  std::uint64_t clock_ = 0;
  int width_ = 0;
};

}  // namespace filemap::memo::large
