#include "memo/large/accessible_text.h"

#if GTK_CHECK_VERSION(4, 14, 0)
#include <algorithm>
#include <cstring>
#include <vector>
#endif

namespace filemap::memo::large {

#if GTK_CHECK_VERSION(4, 14, 0)

namespace {

// Word and sentence ends are looked for this far from the offset asked about, so that a line of
// megabytes is never broken into words for one question.
constexpr std::size_t kBreakReach = 4096;

// GTK copies what it is given; a NUL at its end spares it another copy.
GBytes* bytes_of(std::string_view utf8) {
  auto* copy = static_cast<char*>(g_malloc(utf8.size() + 1));
  std::memcpy(copy, utf8.data(), utf8.size());
  copy[utf8.size()] = '\0';
  return g_bytes_new_take(copy, utf8.size() + 1);
}

// From the unit's start at or before `at` to the next unit's start after it, as GTK's own text
// widgets answer: `starts` and `ends` say where Pango puts the unit's boundaries.
std::pair<std::size_t, std::size_t> unit_around(const std::vector<PangoLogAttr>& attrs,
                                                std::size_t at, bool (*starts)(const PangoLogAttr&),
                                                bool (*ends)(const PangoLogAttr&)) {
  const std::size_t last = attrs.size() - 1;
  std::size_t start = at;
  while (start > 0 && !starts(attrs[start])) {
    --start;
  }
  // Inside a unit when the boundary nearest before is a start.
  std::size_t back = at;
  while (back > 0 && !starts(attrs[back]) && !ends(attrs[back])) {
    --back;
  }
  std::size_t end = at;
  if (starts(attrs[back])) {
    do {
      ++end;
    } while (end < last && !ends(attrs[end]));
  }
  while (end < last && !starts(attrs[end])) {
    ++end;
  }
  return {start, std::min(end, last)};
}

}  // namespace

// What the window tells GTK as it changes.
class AccessibleText::Teller final : public editing::ReadingListener {
 public:
  explicit Teller(GtkWidget* widget) : text_(GTK_ACCESSIBLE_TEXT(widget)) {}
  void removing(std::size_t at, std::size_t count) override {
    told = true;
    gtk_accessible_text_update_contents(text_, GTK_ACCESSIBLE_TEXT_CONTENT_CHANGE_REMOVE,
                                        static_cast<unsigned>(at),
                                        static_cast<unsigned>(at + count));
  }
  void inserted(std::size_t at, std::size_t count) override {
    told = true;
    gtk_accessible_text_update_contents(text_, GTK_ACCESSIBLE_TEXT_CONTENT_CHANGE_INSERT,
                                        static_cast<unsigned>(at),
                                        static_cast<unsigned>(at + count));
  }
  bool told = false;

 private:
  GtkAccessibleText* text_;
};

AccessibleText::AccessibleText(GtkWidget* widget, const document::Document& document)
    : widget_(widget), window_(document) {}

void AccessibleText::shown_anew(Selection selection, std::size_t focus) {
  Teller teller(widget_);
  window_.place(focus, teller);
  tell_caret(selection, true);
}

void AccessibleText::edited(const document::Change& change, Selection selection,
                            std::size_t focus) {
  Teller teller(widget_);
  window_.edited(change, focus, teller);
  tell_caret(selection, teller.told);
}

void AccessibleText::moved(Selection selection, std::size_t focus) {
  Teller teller(widget_);
  window_.follow(focus, teller);
  tell_caret(selection, teller.told);
}

// The offsets told are kept: GTK's questions are answered from them, never from a document that
// may have changed since (as it does under a view that is not shown).
void AccessibleText::tell_caret(Selection selection, bool window_changed) {
  const std::size_t caret = window_.offset_of(selection.caret);
  const std::size_t anchor = window_.offset_of(selection.anchor);
  const bool moved = caret != told_caret_;
  const bool selection_changed =
      (anchor != caret || told_anchor_ != told_caret_) && (moved || anchor != told_anchor_);
  told_caret_ = caret;
  told_anchor_ = anchor;
  auto* text = GTK_ACCESSIBLE_TEXT(widget_);
  if (window_changed || moved) {
    gtk_accessible_text_update_caret_position(text);
  }
  if (window_changed || selection_changed) {
    gtk_accessible_text_update_selection_bound(text);
  }
}

std::string_view AccessibleText::description_note() {
  return "";
}

GBytes* AccessibleText::contents(unsigned start, unsigned end) const {
  return bytes_of(window_.text(start, end));
}

GBytes* AccessibleText::contents_at(unsigned offset, GtkAccessibleTextGranularity granularity,
                                    unsigned* start, unsigned* end) const {
  const std::size_t at = std::min<std::size_t>(offset, window_.chars());
  editing::ReadingWindow::Range range{.start = at, .end = std::min(at + 1, window_.chars())};
  switch (granularity) {
    case GTK_ACCESSIBLE_TEXT_GRANULARITY_CHARACTER:
      break;
    // A line is the text's own, up to and with its break, as the view's rows wrap it nowhere
    // else: the rows of what is off screen are not laid out. A paragraph is a line.
    case GTK_ACCESSIBLE_TEXT_GRANULARITY_LINE:
    case GTK_ACCESSIBLE_TEXT_GRANULARITY_PARAGRAPH:
      range = window_.line_at(at);
      break;
    case GTK_ACCESSIBLE_TEXT_GRANULARITY_WORD:
    case GTK_ACCESSIBLE_TEXT_GRANULARITY_SENTENCE: {
      const editing::ReadingWindow::Range line = window_.line_at(at);
      const std::size_t from = std::max(line.start, at - std::min(at, kBreakReach));
      const std::size_t to = std::min(line.end, at + kBreakReach);
      const std::string_view text = window_.text(from, to);
      std::vector<PangoLogAttr> attrs(to - from + 1);
      pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1,
                          pango_language_get_default(), attrs.data(),
                          static_cast<int>(attrs.size()));
      const bool words = granularity == GTK_ACCESSIBLE_TEXT_GRANULARITY_WORD;
      const auto [unit_start, unit_end] = unit_around(
          attrs, at - from,
          words ? +[](const PangoLogAttr& a) -> bool { return a.is_word_start != 0U; }
                : +[](const PangoLogAttr& a) -> bool { return a.is_sentence_start != 0U; },
          words ? +[](const PangoLogAttr& a) -> bool { return a.is_word_end != 0U; }
                : +[](const PangoLogAttr& a) -> bool { return a.is_sentence_end != 0U; });
      range = {.start = from + unit_start, .end = from + unit_end};
      break;
    }
  }
  *start = static_cast<unsigned>(range.start);
  *end = static_cast<unsigned>(range.end);
  return bytes_of(window_.text(range.start, range.end));
}

unsigned AccessibleText::caret() const {
  return static_cast<unsigned>(told_caret_);
}

bool AccessibleText::selection(gsize* count, GtkAccessibleTextRange** ranges) const {
  const std::size_t first = std::min(told_anchor_, told_caret_);
  const std::size_t last = std::max(told_anchor_, told_caret_);
  *count = 0;
  if (first == last) {
    return false;
  }
  *count = 1;
  if (ranges != nullptr) {
    *ranges = g_new(GtkAccessibleTextRange, 1);
    (*ranges)[0] = {.start = first, .length = last - first};
  }
  return true;
}

#else

// GTK 4.8 asks nothing of the view's text.
AccessibleText::AccessibleText(GtkWidget* /*widget*/, const document::Document& /*document*/) {}
void AccessibleText::shown_anew(Selection /*selection*/, std::size_t /*focus*/) {}
void AccessibleText::edited(const document::Change& /*change*/, Selection /*selection*/,
                            std::size_t /*focus*/) {}
void AccessibleText::moved(Selection /*selection*/, std::size_t /*focus*/) {}

std::string_view AccessibleText::description_note() {
  return " На этой версии GTK программы чтения с экрана не могут прочитать его.";
}

#endif

}  // namespace filemap::memo::large
