// The large view's laid-out segments: a Pango layout each, wrapped at the view's width, kept for
// the segments shown lately. What is dropped is freed a few layouts at a time when the main loop
// is idle, since freeing hundreds at once stalls a frame.
//
// Rows run on across a long line's cuts (editing/row_joins.h): a segment's layout holds, before
// its own bytes, the unfinished last row of the segment before it, and draws all its rows but its
// own last one, which the next segment's layout holds whole. Each byte is thus drawn by exactly
// one layout, the one whose drawn rows hold it (shown_at); no layout is larger than a segment and
// a row.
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
#include "editing/row_joins.h"
#include "editing/segments.h"

namespace filemap::memo::large {

struct Laid {
  editing::Segment segment;
  std::size_t begin = 0;      // the first byte laid out: the row start of the segment
  std::size_t shown_end = 0;  // where its drawn rows end: segment.next if it ends its line
  editing::DisplayText text;  // of [begin, segment.end)
  Glib::RefPtr<Pango::Layout> layout;
  int rows = 0;       // the rows drawn, from the first
  double height = 0;  // theirs
  std::uint64_t used = 0;
  int preedit_caret = -1;  // with a pre-edit laid in: the caret's index inside it
};

// What an input method is composing, shown in the text at the caret until it commits.
struct Preedit {
  std::size_t at = 0;  // the caret's byte
  std::string utf8;
  int cursor = 0;              // in characters of utf8
  Pango::AttrList attributes;  // the input method's, over utf8
};

class LayoutCache {
 public:
  // measured is told of each new layout's bytes (its line break included) and height.
  LayoutCache(Gtk::Widget& widget, const document::Document& document,
              std::function<void(std::size_t, double)> measured);
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;
  ~LayoutCache();

  // Lays out the segments above it in its line first when its row start is not yet known.
  [[nodiscard]] std::shared_ptr<const Laid> get(const editing::Segment& segment);
  [[nodiscard]] double height(const editing::Segment& segment) { return get(segment)->height; }
  // Whether the segment's rows are known without laying out any segment above it.
  [[nodiscard]] bool rows_known(const editing::Segment& segment) const {
    return joins_.row_start(segment).has_value();
  }
  // The layout whose drawn rows hold byte `at` (a caret at a line's end: its line's last).
  [[nodiscard]] std::shared_ptr<const Laid> shown_at(std::size_t at);
  // Pango units; 0 before the first allocation.
  void set_width(int width);
  [[nodiscard]] int width() const { return width_; }
  // Everything laid out so far is dropped (the text, its font or its width changed).
  void clear();
  // The text changed: what it leaves as it was is kept, the rest laid out again when asked for.
  void edited(const document::Change& change);
  // The segments holding any of bytes [begin, end), and those after them in its line, whose
  // rows follow from them, are laid out again when next asked for.
  void forget_overlapping(std::size_t begin, std::size_t end);
  // The layouts holding the caret are laid out again with this pre-edit in them, or without one.
  void set_preedit(std::optional<Preedit> preedit);

 private:
  [[nodiscard]] std::shared_ptr<Laid> lay_out(const editing::Segment& segment, std::size_t begin);
  [[nodiscard]] bool holds_preedit(const editing::Segment& segment, std::size_t begin) const;
  void end_rows_before_last(Laid& laid, bool composing) const;
  void keep(std::shared_ptr<Laid> laid);
  void join_next(const Laid& laid);
  void forget_from(std::size_t byte, std::size_t through);
  void retire(std::shared_ptr<const Laid> laid);
  void lay_in(Laid& laid) const;
  bool free_some();

  Gtk::Widget& widget_;
  const document::Document& document_;
  std::function<void(std::size_t, double)> measured_;
  editing::RowJoins joins_;
  std::unordered_map<std::size_t, std::shared_ptr<Laid>> laid_;
  std::vector<std::shared_ptr<const Laid>> retired_;
  std::optional<Preedit> preedit_;
  sigc::connection freeing_;
  std::uint64_t clock_ = 0;
  int width_ = 0;
};

}  // namespace filemap::memo::large
