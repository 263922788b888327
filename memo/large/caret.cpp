#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "memo/large/text.h"
#include "text/codec.h"

namespace filemap::memo::large {
namespace {

// Word steps look this far at most, so that a run without spaces is never read to its end.
constexpr std::size_t kWordReach = 4 * editing::kSegmentStride;

// What a word is made of, as GTK's text view judges it through Pango: letters, digits and the
// marks that go with them; '_' and all punctuation end a word.
bool is_word_char(gunichar c) {
  return g_unichar_isalnum(c) != FALSE || g_unichar_ismark(c) != FALSE;
}

// windows-1251 is one byte a character: which bytes are word characters, from the code page.
const std::array<bool, 256>& windows1251_word_bytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> words{};
    for (std::size_t byte = 0; byte < words.size(); ++byte) {
      std::string utf8;
      const char c = static_cast<char>(byte);
      text::append_decoded(utf8, std::string_view(&c, 1), text::Encoding::kWindows1251);
      words[byte] = !utf8.empty() && is_word_char(g_utf8_get_char(utf8.c_str()));
    }
    return words;
  }();
  return table;
}

// Bytes of whole characters in the document's encoding, walked a character at a time.
class Characters {
 public:
  Characters(std::string_view bytes, text::Encoding encoding)
      : bytes_(bytes), utf8_(encoding == text::Encoding::kUtf8) {}

  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] std::size_t next(std::size_t at) const {
    return utf8_ ? static_cast<std::size_t>(g_utf8_next_char(bytes_.data() + at) - bytes_.data())
                 : at + 1;
  }
  [[nodiscard]] std::size_t previous(std::size_t at) const {
    return utf8_ ? static_cast<std::size_t>(g_utf8_prev_char(bytes_.data() + at) - bytes_.data())
                 : at - 1;
  }
  [[nodiscard]] bool word_at(std::size_t at) const {
    return utf8_ ? is_word_char(g_utf8_get_char(bytes_.data() + at))
                 : windows1251_word_bytes()[static_cast<unsigned char>(bytes_[at])];
  }
  [[nodiscard]] bool line_break_at(std::size_t at) const {
    return bytes_[at] == '\n' || bytes_[at] == '\r';
  }

 private:
  std::string_view bytes_;
  bool utf8_;
};

}  // namespace

std::vector<LargeText::Place> LargeText::visible() {
  std::vector<Place> places;
  editing::Segment segment = scroll_.anchor().segment;
  double y = -scroll_.anchor().offset;
  while (true) {
    auto laid = layouts_.get(segment);
    places.push_back({laid, y});
    y += laid->height;
    if (y >= height_) {
      break;
    }
    const auto next = editing::segment_after(document_, segment);
    if (!next) {
      break;
    }
    segment = *next;
  }
  return places;
}

int LargeText::display_index(const Laid& laid, std::size_t byte) {
  return static_cast<int>(laid.text.display_of_byte[byte - laid.begin]);
}

// Where the segment whose rows show `byte` is drawn, if it is within a few screens of the view.
// Above the view the search stops where a chain of row starts begins (layouts.h): what lies
// above it is drawn nowhere, and laying it out would move the rows below.
std::optional<LargeText::Place> LargeText::place_of(std::size_t byte) {
  const auto shows = [byte](const Laid& laid) {
    return laid.begin <= byte &&
           (laid.segment.ends_line ? byte <= laid.segment.end : byte < laid.shown_end);
  };
  const editing::Anchor& anchor = scroll_.anchor();
  const double reach = 3.0 * std::max(height_, 1);
  auto laid = layouts_.get(anchor.segment);
  double y = -anchor.offset;
  if (byte >= laid->begin) {
    while (y < reach && laid->begin <= byte) {
      if (shows(*laid)) {
        return Place{laid, y};
      }
      y += laid->height;
      const auto next = editing::segment_after(document_, laid->segment);
      if (!next) {
        break;
      }
      laid = layouts_.get(*next);
    }
    return std::nullopt;
  }
  while (y > -reach) {
    const auto before = editing::segment_before(document_, laid->segment);
    if (!before || !layouts_.rows_known(*before)) {
      break;
    }
    laid = layouts_.get(*before);
    y -= laid->height;
    if (shows(*laid)) {
      return Place{laid, y};
    }
  }
  return std::nullopt;
}

std::size_t LargeText::byte_at(double x, double y, Pick pick) {
  const std::vector<Place> places = visible();
  const Place* place = &places.front();
  for (const Place& candidate : places) {
    // A segment whose rows all run on into the next draws none.
    if (y >= candidate.y && candidate.laid->rows > 0) {
      place = &candidate;
    }
  }
  const Laid& laid = *place->laid;
  const double inside = std::clamp(y - place->y, 0.0, std::max(laid.height - 1, 0.0));
  int index = 0;
  int trailing = 0;
  laid.layout->xy_to_index(static_cast<int>((x - kSideMargin) * PANGO_SCALE),
                           static_cast<int>(inside * PANGO_SCALE), index, trailing);
  const std::string& utf8 = laid.text.utf8;
  auto position = static_cast<std::size_t>(index);
  for (int i = 0; pick == Pick::kNearestGap && i < trailing && position < utf8.size(); ++i) {
    position = static_cast<std::size_t>(g_utf8_next_char(utf8.data() + position) - utf8.data());
  }
  return laid.begin + laid.text.byte_of_display(position);
}

std::optional<Gdk::Rectangle> LargeText::caret_rectangle() {
  // A view not yet given its size draws nothing; laid out at no width, a long line's segments
  // would be shaped, unwrapped, one after another in search of the caret.
  if (layouts_.width() <= 0 || height_ <= 0) {
    return std::nullopt;
  }
  const auto place = place_of(selection_.caret);
  if (!place) {
    return std::nullopt;
  }
  Pango::Rectangle strong;
  Pango::Rectangle weak;
  const Laid& laid = *place->laid;
  const int index =
      laid.preedit_caret >= 0 ? laid.preedit_caret : display_index(laid, selection_.caret);
  laid.layout->get_cursor_pos(index, strong, weak);
  return Gdk::Rectangle(kSideMargin + strong.get_x() / PANGO_SCALE,
                        static_cast<int>(std::floor(place->y)) + strong.get_y() / PANGO_SCALE, 1,
                        std::max(1, strong.get_height() / PANGO_SCALE));
}

void LargeText::move_caret(std::size_t caret, bool extend) {
  selection_.caret = caret;
  if (!extend) {
    selection_.anchor = caret;
  }
  if (!preedit_.empty()) {
    lay_preedit();
  }
  keep_caret_in_view();
  restart_blink();
  selection_to_primary();
}

// The caret shows: the view moves as little as it can, or, from far away, starts at the
// caret's row (or ends there, going down).
void LargeText::keep_caret_in_view() {
  if (height_ > 0) {
    const auto place = place_of(selection_.caret);
    if (place) {
      if (const auto rectangle = caret_rectangle()) {
        const double top = rectangle->get_y();
        const double bottom = top + rectangle->get_height();
        if (top < 0) {
          scroll_.scroll_by(top);
        } else if (bottom > height_) {
          scroll_.scroll_by(bottom - height_);
        }
      }
    } else {
      const auto laid = layouts_.shown_at(selection_.caret);
      const editing::Segment& segment = laid->segment;
      const Pango::Rectangle row =
          laid->layout->index_to_pos(display_index(*laid, selection_.caret));
      const double row_top = static_cast<double>(row.get_y()) / PANGO_SCALE;
      const bool down = segment.begin > scroll_.anchor().segment.begin;
      const double row_bottom = row_top + static_cast<double>(row.get_height()) / PANGO_SCALE;
      scroll_.place(segment, down ? std::ceil(row_bottom) - height_ : std::floor(row_top));
    }
  }
  after_scroll();
}

std::size_t LargeText::char_before(std::size_t byte) const {
  if (byte == 0) {
    return 0;
  }
  std::size_t before = byte - 1;
  while (!document_.is_char_boundary(before)) {
    --before;
  }
  return before;
}

std::size_t LargeText::char_after(std::size_t byte) const {
  const std::size_t size = document_.size_bytes();
  if (byte >= size) {
    return size;
  }
  std::size_t after = byte + 1;
  while (after < size && !document_.is_char_boundary(after)) {
    ++after;
  }
  return after;
}

// Where a word search from `byte` may look: whole characters within kWordReach of it.
std::size_t LargeText::reach_back(std::size_t byte) const {
  std::size_t from = byte - std::min(byte, kWordReach);
  while (!document_.is_char_boundary(from)) {
    ++from;
  }
  return from;
}

std::size_t LargeText::reach_on(std::size_t byte) const {
  std::size_t to = std::min(document_.size_bytes(), byte + kWordReach);
  while (!document_.is_char_boundary(to)) {
    --to;
  }
  return to;
}

// Back over what is not a word, then over the word: the start of the word before.
std::size_t LargeText::word_start_before(std::size_t byte) const {
  const std::size_t from = reach_back(byte);
  const std::string bytes = document_.text(from, byte);
  const Characters text(bytes, document_.encoding());
  std::size_t i = text.size();
  while (i > 0 && !text.word_at(text.previous(i))) {
    i = text.previous(i);
  }
  while (i > 0 && text.word_at(text.previous(i))) {
    i = text.previous(i);
  }
  return from + i;
}

// Over what is not a word, then over the word: the end of the word after.
std::size_t LargeText::word_end_after(std::size_t byte) const {
  const std::string bytes = document_.text(byte, reach_on(byte));
  const Characters text(bytes, document_.encoding());
  std::size_t i = 0;
  while (i < text.size() && !text.word_at(i)) {
    i = text.next(i);
  }
  while (i < text.size() && text.word_at(i)) {
    i = text.next(i);
  }
  return byte + i;
}

// A double click's word: the word under it, or, between words, what lies between them on its
// line, as GTK's view selects.
Selection LargeText::word_around(std::size_t byte) const {
  const std::size_t from = reach_back(byte);
  const std::string bytes = document_.text(from, reach_on(byte));
  const Characters text(bytes, document_.encoding());
  const std::size_t at = byte - from;
  const bool in_word = at < text.size() && text.word_at(at);
  const auto same_kind = [&](std::size_t i) {
    return text.word_at(i) == in_word && !text.line_break_at(i);
  };
  std::size_t begin = at;
  while (begin > 0 && same_kind(text.previous(begin))) {
    begin = text.previous(begin);
  }
  std::size_t end = at;
  while (end < text.size() && same_kind(end)) {
    end = text.next(end);
  }
  return {from + begin, from + end};
}

// `rows` rows up (negative) or down from the caret's, at the column the movement started in.
std::size_t LargeText::vertical(std::size_t byte, int rows) {
  auto laid = layouts_.shown_at(byte);
  int line = 0;
  int x = 0;
  laid->layout->index_to_line_x(display_index(*laid, byte), false, line, x);
  if (!goal_x_) {
    goal_x_ = static_cast<double>(x) / PANGO_SCALE;
  }
  while (rows != 0) {
    const int step = rows < 0 ? -1 : 1;
    line += step;
    rows -= step;
    // Through the rows each segment draws (some draw none).
    while (line < 0) {
      const auto before = editing::segment_before(document_, laid->segment);
      if (!before) {
        return 0;
      }
      laid = layouts_.get(*before);
      line += laid->rows;
    }
    while (line >= laid->rows) {
      const auto after = editing::segment_after(document_, laid->segment);
      if (!after) {
        return document_.size_bytes();
      }
      line -= laid->rows;
      laid = layouts_.get(*after);
    }
  }
  int index = 0;
  int trailing = 0;
  laid->layout->get_line(line)->x_to_index(static_cast<int>(*goal_x_ * PANGO_SCALE), index,
                                           trailing);
  const std::string& utf8 = laid->text.utf8;
  auto position = static_cast<std::size_t>(index);
  const Glib::RefPtr<const Pango::LayoutLine> row = laid->layout->get_line(line);
  const std::size_t row_end = static_cast<std::size_t>(row->get_start_index()) +
                              static_cast<std::size_t>(row->get_length());
  const bool last_row = line + 1 == laid->layout->get_line_count();
  for (int i = 0; i < trailing && position < utf8.size(); ++i) {
    const auto next =
        static_cast<std::size_t>(g_utf8_next_char(utf8.data() + position) - utf8.data());
    // A wrapped row's end is the next row's start: stay on this row.
    if (next >= row_end && !last_row) {
      break;
    }
    position = next;
  }
  return laid->begin + laid->text.byte_of_display(position);
}

// The start or the end of the caret's row on screen.
std::size_t LargeText::row_edge(std::size_t byte, bool end) {
  const auto laid = layouts_.shown_at(byte);
  int line = 0;
  int x = 0;
  laid->layout->index_to_line_x(display_index(*laid, byte), false, line, x);
  const Glib::RefPtr<const Pango::LayoutLine> row = laid->layout->get_line(line);
  auto position = static_cast<std::size_t>(row->get_start_index());
  if (end) {
    position += static_cast<std::size_t>(row->get_length());
    if (line + 1 < laid->layout->get_line_count() && position > 0) {
      // A wrapped row ends before the character that the next row starts with.
      position = static_cast<std::size_t>(g_utf8_prev_char(laid->text.utf8.data() + position) -
                                          laid->text.utf8.data());
    }
  }
  return laid->begin + laid->text.byte_of_display(position);
}

void LargeText::page(int direction, bool extend) {
  const auto rectangle = caret_rectangle();
  const double x = rectangle ? rectangle->get_x() : kSideMargin;
  const double y = rectangle ? rectangle->get_y() + rectangle->get_height() / 2.0 : 0;
  const double distance = std::max(1.0, height_ * 0.9);
  if ((direction < 0 && scroll_.at_start()) || (direction > 0 && scroll_.at_end())) {
    move_caret(direction < 0 ? 0 : document_.size_bytes(), extend);
    return;
  }
  scroll_.scroll_by(direction * distance);
  move_caret(byte_at(x, std::clamp(y, 0.0, std::max(height_ - 1.0, 0.0))), extend);
}

void LargeText::select_unit_at(std::size_t byte, Unit unit) {
  drag_unit_ = unit;
  drag_origin_ = byte;
  switch (unit) {
    case Unit::kCharacter:
      selection_ = {byte, byte};
      break;
    case Unit::kWord:
      selection_ = word_around(byte);
      break;
    case Unit::kLine: {
      const std::size_t line = document_.line_of_byte(byte);
      const std::size_t begin = document_.byte_of_line_start(line);
      const std::size_t end = line + 1 < document_.line_count()
                                  ? document_.byte_of_line_start(line + 1)
                                  : document_.size_bytes();
      selection_ = {begin, end};
      break;
    }
  }
  restart_blink();
  selection_to_primary();
  after_scroll();
}

// A drag that began with a double or triple click grows by words or lines.
void LargeText::extend_by_unit(std::size_t byte) {
  if (drag_unit_ == Unit::kCharacter) {
    selection_.caret = byte;
  } else {
    const Unit unit = drag_unit_;
    const std::size_t origin = drag_origin_;
    select_unit_at(origin, unit);
    const Selection first = selection_;
    select_unit_at(byte, unit);
    const Selection last = selection_;
    drag_unit_ = unit;
    drag_origin_ = origin;
    selection_ =
        byte < origin ? Selection{first.caret, last.anchor} : Selection{first.anchor, last.caret};
  }
  selection_to_primary();
  keep_caret_in_view();
}

}  // namespace filemap::memo::large
