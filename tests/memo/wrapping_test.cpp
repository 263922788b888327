// A long line's rows in the large view, which lays it out a segment at a time: every row drawn
// breaks where a Pango layout of the same text, laid out whole from the first row drawn at the
// same width, breaks, however the view got there (rows and pages down and up, the line's end and
// back, a jump by the bar into its middle, a resize); and the caret's keys and a click go by
// those rows where a row runs across a segment's cut.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "editing/segments.h"
#include "tests/app/window_picture.h"
#include "tests/memo/memo_window.h"
#include "tests/support/x_input.h"

namespace filemap::memo::testing {
namespace {

using app::testing::Pixel;
using text::Encoding;

// Words of 1 to 11 letters, one space apart, with no line break.
std::string words(std::size_t size) {
  std::string text;
  unsigned state = 12345;
  while (text.size() < size) {
    state = state * 1103515245U + 12345U;
    text.append(1 + (state >> 16U) % 11, static_cast<char>('a' + (state >> 8U) % 26));
    text += ' ';
  }
  text.resize(size);
  return text;
}

std::string digits(std::size_t size) {
  std::string text(size, '0');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = static_cast<char>('0' + i % 10);
  }
  return text;
}

struct LongLine {
  const char* name;
  std::string bytes;  // ASCII: its bytes are what is shown
};

std::vector<LongLine> long_lines() {
  return {{"words", words(40000)}, {"digits", digits(40000)}};
}

// The text from `from` laid out whole at the view's width, as the line's rows should break.
class WholeLayout {
 public:
  // Up to `through` and a little after it, so that the rows before it are decided.
  WholeLayout(MemoWindow& memo, std::size_t from, std::size_t through) : from_(from) {
    layout_ = memo.widget().create_pango_layout(
        memo.document.text(from, std::min(memo.document.size_bytes(), through + kBeyond)));
    layout_->set_wrap(Pango::WrapMode::WORD_CHAR);
    layout_->set_width((memo.widget().get_width() - 2 * large::kSideMargin) * PANGO_SCALE);
  }

  [[nodiscard]] std::size_t row_start(int row) const {
    return from_ + static_cast<std::size_t>(layout_->get_line(row)->get_start_index());
  }
  [[nodiscard]] int row_of(std::size_t byte) const {
    int row = 0;
    int x = 0;
    layout_->index_to_line_x(static_cast<int>(byte - from_), false, row, x);
    return row;
  }
  [[nodiscard]] double x_of(std::size_t byte) const {
    return static_cast<double>(layout_->index_to_pos(static_cast<int>(byte - from_)).get_x()) /
           PANGO_SCALE;
  }
  [[nodiscard]] double top_of(int row) const {
    return static_cast<double>(
               layout_->index_to_pos(static_cast<int>(row_start(row) - from_)).get_y()) /
           PANGO_SCALE;
  }
  // The gap between characters nearest to x on the row, as a click picks it.
  [[nodiscard]] std::size_t gap_at(int row, double x) const {
    int index = 0;
    int trailing = 0;
    layout_->get_line(row)->x_to_index(static_cast<int>(x * PANGO_SCALE), index, trailing);
    return from_ + static_cast<std::size_t>(index + trailing);
  }

 private:
  static constexpr std::size_t kBeyond = 256;
  std::size_t from_;
  Glib::RefPtr<Pango::Layout> layout_;
};

// Whether every row drawn starts where the whole layout from the first row drawn starts one.
bool rows_as_laid_out_whole(MemoWindow& memo, const std::string& where) {
  const std::vector<large::LargeText::DrawnRow> rows = memo.text().rows_drawn();
  if (rows.size() < 4) {
    ADD_FAILURE() << where << ": " << rows.size() << " rows drawn";
    return false;
  }
  const WholeLayout whole(memo, rows.front().start, rows.back().start);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].start != whole.row_start(static_cast<int>(row))) {
      ADD_FAILURE() << where << ": row " << row << " of " << rows.size() << " starts at byte "
                    << rows[row].start << ", laid out whole at "
                    << whole.row_start(static_cast<int>(row));
      return false;
    }
  }
  return true;
}

// One row's height, as the bar moves by it.
double row_height(MemoWindow& memo) {
  int width = 0;
  int height = 0;
  memo.widget().create_pango_layout("X")->get_pixel_size(width, height);
  return height;
}

void move_bar_by(MemoWindow& memo, double pixels) {
  const Glib::RefPtr<Gtk::Adjustment> bar = memo.vadjustment();
  bar->set_value(bar->get_value() + pixels);
}

// The view shows a cut well inside the line near its middle, a row or so above its centre.
void show_a_cut(MemoWindow& memo) {
  const std::size_t cut = editing::segment_at(memo.document, memo.document.size_bytes() / 2).end;
  memo.view.select({cut, cut});
  move_bar_by(memo, memo.vadjustment()->get_page_size() / 2);
  settle_frames();
}

// Ways through a long line, each step checked.
struct Road {
  const char* name;
  std::function<void(MemoWindow&)> start;
  int steps;
  std::function<void(MemoWindow&)> step;
};

std::vector<Road> roads() {
  return {
      {"rows down from the start", [](MemoWindow&) {}, 150,
       [](MemoWindow& memo) { move_bar_by(memo, row_height(memo)); }},
      {"pages down by the key", [](MemoWindow&) {}, 12,
       [](MemoWindow& memo) { memo.key(GDK_KEY_Page_Down); }},
      {"pages up from the line's end", [](MemoWindow& memo) { memo.key(GDK_KEY_End, kControl); },
       12, [](MemoWindow& memo) { memo.key(GDK_KEY_Page_Up); }},
      {"back to the start from the line's end",
       [](MemoWindow& memo) { memo.key(GDK_KEY_End, kControl); }, 1,
       [](MemoWindow& memo) { memo.key(GDK_KEY_Home, kControl); }},
      // Far enough up to pass where the rows were first laid out from after the jump.
      {"rows up after a jump into the middle by the bar",
       [](MemoWindow& memo) { memo.vadjustment()->set_value(memo.vadjustment()->get_upper() / 2); },
       400, [](MemoWindow& memo) { move_bar_by(memo, -row_height(memo)); }},
      {"pages up by the bar after a jump into the last third",
       [](MemoWindow& memo) {
         memo.vadjustment()->set_value(memo.vadjustment()->get_upper() * 0.7);
       },
       30, [](MemoWindow& memo) { move_bar_by(memo, -memo.vadjustment()->get_page_size()); }},
      {"pages down by the bar after a jump into the middle",
       [](MemoWindow& memo) { memo.vadjustment()->set_value(memo.vadjustment()->get_upper() / 2); },
       12, [](MemoWindow& memo) { move_bar_by(memo, memo.vadjustment()->get_page_size()); }},
      {"resizes with a cut in the view", show_a_cut, 4,
       [](MemoWindow& memo) {
         memo.resize(memo.window.get_width() % 2 == 0 ? 331 : 250, memo.window.get_height());
       }},
      {"typing just before a cut in the view",
       [](MemoWindow& memo) {
         show_a_cut(memo);
         const std::size_t caret = memo.view.selection().caret - 2;
         memo.view.select({caret, caret});
       },
       4, [](MemoWindow& memo) { memo.type("ab "); }},
      {"upper case with a cut in the view", show_a_cut, 1,
       [](MemoWindow& memo) {
         if (const auto change = memo.document.to_upper()) {
           memo.view.show_changed(*change);
         }
       }},
  };
}

// Each line down each road, a test of its own: a window a case.
class WrappingRoads : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t>> {};

TEST_P(WrappingRoads, RowsBreakAsTheWholeLineWould) {
  const LongLine line = long_lines()[std::get<0>(GetParam())];
  const Road road = roads()[std::get<1>(GetParam())];
  MemoWindow memo(Encoding::kUtf8, line.bytes);
  road.start(memo);
  settle_frames();
  const std::string where = std::string(line.name) + ", " + road.name;
  // The first step that goes wrong is enough to tell.
  bool right = rows_as_laid_out_whole(memo, where + ", at the start");
  for (int step = 1; right && step <= road.steps; ++step) {
    road.step(memo);
    right = rows_as_laid_out_whole(memo, where + ", step " + std::to_string(step));
  }
}

INSTANTIATE_TEST_SUITE_P(WhereverTheViewGoes, WrappingRoads,
                         ::testing::Combine(::testing::Range<std::size_t>(0, long_lines().size()),
                                            ::testing::Range<std::size_t>(0, roads().size())),
                         [](const ::testing::TestParamInfo<WrappingRoads::ParamType>& info) {
                           std::string name =
                               std::string(long_lines()[std::get<0>(info.param)].name) + " " +
                               roads()[std::get<1>(info.param)].name;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return std::isalnum(c) == 0; }, '_');
                           return name;
                         });

// A row drawn that a segment's cut runs through, with rows drawn above and below it, all in the
// view: its index among the rows of the whole layout from the first row drawn.
struct Seam {
  WholeLayout whole;
  int row;
  std::size_t cut;
  double first_top;  // the first row drawn's top in the view
};

std::optional<Seam> seam_in_view(MemoWindow& memo) {
  const std::vector<large::LargeText::DrawnRow> rows = memo.text().rows_drawn();
  const WholeLayout whole(memo, rows.front().start, rows.back().start);
  const double row = row_height(memo);
  for (int index = 1; index + 2 < static_cast<int>(rows.size()); ++index) {
    const std::size_t start = whole.row_start(index);
    const std::size_t end = whole.row_start(index + 1);
    const editing::Segment segment = editing::segment_at(memo.document, start);
    const double top = rows.front().top + whole.top_of(index - 1);
    // Room for a click past the cut, on a row whose neighbours are in the view too.
    if (top >= 0 && top + 3 * row <= memo.widget().get_height() && !segment.ends_line &&
        segment.end > start && segment.end + 4 <= end) {
      return Seam{whole, index, segment.end, rows.front().top};
    }
  }
  return std::nullopt;
}

struct SeamCase {
  const char* name;
  // Where the caret is put, from the seam row's start and the next row's.
  std::function<std::size_t(const Seam&)> caret;
  unsigned key;
  std::function<std::size_t(const Seam&)> expected;
};

TEST(Wrapping, TheCaretsKeysGoByTheRowsAcrossASegmentsCut) {
  const auto start = [](int rows) {
    return [rows](const Seam& seam) { return seam.whole.row_start(seam.row + rows); };
  };
  const auto before_start = [](int rows) {
    return [rows](const Seam& seam) { return seam.whole.row_start(seam.row + rows) - 1; };
  };
  const std::vector<SeamCase> cases = {
      {"End on the row the cut runs through", start(0), GDK_KEY_End, before_start(1)},
      {"Home there", before_start(1), GDK_KEY_Home, start(0)},
      {"End on the row above it", start(-1), GDK_KEY_End, before_start(0)},
      {"Down onto it", start(-1), GDK_KEY_Down, start(0)},
      {"Down from it", start(0), GDK_KEY_Down, start(1)},
      {"Up onto it", start(1), GDK_KEY_Up, start(0)},
      {"Up from it", start(0), GDK_KEY_Up, start(-1)},
      {"Down from past the cut keeps to the row", [](const Seam& seam) { return seam.cut; },
       GDK_KEY_Down,
       [](const Seam& seam) {
         return std::min(seam.whole.gap_at(seam.row + 1, seam.whole.x_of(seam.cut)),
                         seam.whole.row_start(seam.row + 2) - 1);
       }},
  };
  for (const LongLine& line : long_lines()) {
    for (const SeamCase& seam_case : cases) {
      MemoWindow memo(Encoding::kUtf8, line.bytes);
      show_a_cut(memo);
      const auto seam = seam_in_view(memo);
      ASSERT_TRUE(seam) << line.name;
      const std::size_t caret = seam_case.caret(*seam);
      memo.view.select({caret, caret});
      memo.key(seam_case.key);
      const Selection selection = memo.view.selection();
      EXPECT_EQ(selection.caret, seam_case.expected(*seam))
          << line.name << ", " << seam_case.name << ", from byte " << caret << ", cut at "
          << seam->cut;
      EXPECT_EQ(selection.anchor, selection.caret) << line.name << ", " << seam_case.name;
    }
  }
}

TEST(Wrapping, AClickOnARowAcrossASegmentsCutPicksItsByte) {
  for (const LongLine& line : long_lines()) {
    MemoWindow memo(Encoding::kUtf8, line.bytes);
    show_a_cut(memo);
    const auto seam = seam_in_view(memo);
    ASSERT_TRUE(seam) << line.name;
    const std::size_t last = seam->whole.row_start(seam->row + 1) - 1;
    const double x = (seam->whole.x_of(seam->cut) + seam->whole.x_of(last)) / 2;
    const double y = seam->first_top + seam->whole.top_of(seam->row) + row_height(memo) / 2;
    click_at(memo.window, memo.widget(), {large::kSideMargin + x, y});
    const std::size_t expected = seam->whole.gap_at(seam->row, x);
    EXPECT_GT(expected, seam->cut) << line.name;
    EXPECT_EQ(memo.view.selection().caret, expected) << line.name << ", cut at " << seam->cut;
  }
}

// The row a cut runs through is drawn whole, in the window as drawn: the text after the cut
// stands on it, where the whole layout puts it, and a selection of the row covers it all.
TEST(Wrapping, TheRowACutRunsThroughIsDrawnWhole) {
  for (const LongLine& line : long_lines()) {
    MemoWindow memo(Encoding::kUtf8, line.bytes);
    show_a_cut(memo);
    const auto seam = seam_in_view(memo);
    ASSERT_TRUE(seam) << line.name;
    const auto picture = app::testing::WindowPicture::take(memo.window);
    ASSERT_TRUE(picture) << line.name;
    const int row = static_cast<int>(row_height(memo));
    const auto top = static_cast<int>(seam->first_top + seam->whole.top_of(seam->row));
    // The side margin shows the background.
    const Pixel background = picture->at(0, top + row / 2);
    const auto from = static_cast<int>(large::kSideMargin + seam->whole.x_of(seam->cut));
    const auto to = static_cast<int>(large::kSideMargin +
                                     seam->whole.x_of(seam->whole.row_start(seam->row + 1) - 1));
    bool inked = false;
    for (int y = top; y < top + row && !inked; ++y) {
      for (int x = from + 1; x < to && !inked; ++x) {
        inked = picture->at(x, y) != background;
      }
    }
    EXPECT_TRUE(inked) << line.name << ": nothing drawn after the cut on its row";

    // Selected, the row shows no background from its start to its last character.
    const std::size_t next_row = seam->whole.row_start(seam->row + 1);
    memo.view.select({seam->whole.row_start(seam->row), next_row});
    const auto selected = app::testing::WindowPicture::take(memo.window);
    ASSERT_TRUE(selected) << line.name;
    int bare = 0;
    for (int y = top + 1; y < top + row - 1; ++y) {
      for (int x = large::kSideMargin + 1; x < to; ++x) {
        bare += selected->at(x, y) == background ? 1 : 0;
      }
    }
    EXPECT_EQ(bare, 0) << line.name << ": the selection leaves pixels bare on the row";
  }
}

// GTK's own input method composes a character by its code after Ctrl+Shift+U, showing "u" and
// the digits typed: the pre-edit pushes the row on across the cut as typed text would, and the
// caret stands after it.
TEST(Wrapping, APreeditOnARowAcrossASegmentsCutPushesItOnAsTextWould) {
  const std::string preedit = "ue9";
  // Before the cut on that row (in the bytes of the segment above it) and after it.
  for (const int from_cut : {-3, 2}) {
    MemoWindow memo(Encoding::kUtf8, words(40000));
    show_a_cut(memo);
    const auto seam = seam_in_view(memo);
    ASSERT_TRUE(seam);
    const std::size_t at = seam->cut + from_cut;
    memo.view.select({at, at});
    memo.key(GDK_KEY_U, kControl | kShift);
    memo.type("e9");
    settle_frames();
    const std::vector<large::LargeText::DrawnRow> rows = memo.text().rows_drawn();
    const std::size_t first = rows.front().start;
    ASSERT_LT(first, at);
    const std::string text =
        memo.document.text(first, at) + preedit + memo.document.text(at, rows.back().start + 256);
    const Glib::RefPtr<Pango::Layout> whole = memo.widget().create_pango_layout(text);
    whole->set_wrap(Pango::WrapMode::WORD_CHAR);
    whole->set_width((memo.widget().get_width() - 2 * large::kSideMargin) * PANGO_SCALE);
    // A row start's byte: the pre-edit's characters are the caret's.
    const auto byte_of = [&](int index) {
      const auto offset = static_cast<std::size_t>(index);
      return offset <= at - first ? first + offset : std::max(at, first + offset - preedit.size());
    };
    for (std::size_t row = 0; row < rows.size(); ++row) {
      ASSERT_EQ(rows[row].start, byte_of(whole->get_line(static_cast<int>(row))->get_start_index()))
          << "caret " << from_cut << " from the cut, row " << row;
    }
    const Pango::Rectangle after =
        whole->index_to_pos(static_cast<int>(at - first + preedit.size()));
    const auto caret = memo.text().caret_rectangle();
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->get_x(), large::kSideMargin + after.get_x() / PANGO_SCALE) << from_cut;
    // Rows may stand at fractions of a pixel; the caret at a whole one.
    EXPECT_NEAR(caret->get_y(), rows.front().top + static_cast<double>(after.get_y()) / PANGO_SCALE,
                1.0)
        << from_cut;
  }
}

TEST(Wrapping, HomeAndEndGoToAWrappedRowsEnds) {
  const std::string text = words(300);
  MemoWindow memo(Encoding::kUtf8, text);
  const WholeLayout whole(memo, 0, text.size());
  ASSERT_GT(whole.row_start(2), whole.row_start(1));
  memo.view.select({whole.row_start(1) + 1, whole.row_start(1) + 1});
  memo.key(GDK_KEY_End);
  EXPECT_EQ(memo.view.selection().caret, whole.row_start(2) - 1);
  memo.key(GDK_KEY_Home);
  EXPECT_EQ(memo.view.selection().caret, whole.row_start(1));
}

}  // namespace
}  // namespace filemap::memo::testing
