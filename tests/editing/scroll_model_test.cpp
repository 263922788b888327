// The large view's scroll model over made-up heights: a segment is 10 pixels a row, a row each
// 20 bytes, as a wrapped layout would be.

#include <gtest/gtest.h>

#include <string>

#include "editing/scroll_model.h"

namespace filemap::editing {
namespace {

using document::Document;

double rows_of(const Segment& segment) {
  const std::size_t rows = 1 + (segment.end - segment.begin) / 20;
  return 10.0 * static_cast<double>(rows);
}

// Lines of lengths 0..59 bytes, repeated, with a long line of 30 KiB in the middle.
std::string lines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    if (i == count / 2) {
      bytes += std::string(30'000, 'w') + "\n";
    }
    bytes += std::string(static_cast<std::size_t>(i % 60), static_cast<char>('a' + i % 26)) + "\n";
  }
  return bytes;
}

// How far the last segment's bottom is from the view's top.
double bottom_of_text(const Document& document, const ScrollModel& model) {
  Segment segment = model.anchor().segment;
  double bottom = rows_of(segment) - model.anchor().offset;
  while (const auto next = segment_after(document, segment)) {
    segment = *next;
    bottom += rows_of(segment);
  }
  return bottom;
}

class ScrollModelTest : public ::testing::Test {
 protected:
  ScrollModelTest() { model.set_page(300); }
  Document document = Document::from_bytes(text::Encoding::kUtf8, lines(3000));
  ScrollModel model{document, rows_of};
};

TEST_F(ScrollModelTest, TheBarsEndsShowTheFirstAndTheLastLineExactly) {
  model.move_to(model.upper() / 2);
  model.move_to(0);
  EXPECT_EQ(model.anchor().segment.begin, 0U);
  EXPECT_EQ(model.anchor().offset, 0);
  EXPECT_TRUE(model.at_start());

  model.move_to(model.upper() - model.page());
  EXPECT_TRUE(model.at_end());
  EXPECT_DOUBLE_EQ(bottom_of_text(document, model), model.page());
  EXPECT_DOUBLE_EQ(model.value(), model.upper() - model.page());

  // Scrolling further down stays there; back up a little, the value follows.
  model.scroll_by(500);
  EXPECT_DOUBLE_EQ(bottom_of_text(document, model), model.page());
  model.scroll_by(-25);
  EXPECT_FALSE(model.at_end());
  EXPECT_DOUBLE_EQ(bottom_of_text(document, model), model.page() + 25);
  EXPECT_LT(model.value(), model.upper() - model.page());
}

TEST_F(ScrollModelTest, AJumpLandsInProportionAndSmallMovesArePixelExact) {
  const double last = model.upper() - model.page();
  for (const double share : {0.1, 0.25, 0.5, 0.9}) {
    model.move_to(share * last);
    const auto wanted =
        static_cast<std::size_t>(share * static_cast<double>(document.size_bytes()));
    const Segment expected = segment_at(document, wanted);
    EXPECT_EQ(model.anchor().segment, expected) << share;
    EXPECT_EQ(model.anchor().offset, 0) << share;
  }
  // Within a page, the view moves by the pixels the bar moved.
  const Segment before = model.anchor().segment;
  model.move_to(model.value() + 35);
  double moved = model.anchor().offset;
  for (Segment segment = before; segment.begin != model.anchor().segment.begin;
       segment = *segment_after(document, segment)) {
    moved += rows_of(segment);
  }
  EXPECT_DOUBLE_EQ(moved, 35);
}

TEST_F(ScrollModelTest, TheEstimateFollowsWhatWasMeasured) {
  const double guessed = model.upper();
  EXPECT_GT(guessed, model.page());
  // Heights measured at twice the guess per byte double the estimate.
  model.set_metrics(10, 20);
  const double from_metrics = model.upper();
  model.measured(1000, 2 * from_metrics * 1000 / static_cast<double>(document.size_bytes()));
  EXPECT_NEAR(model.upper() / from_metrics, 2.0, 0.05);
}

// The bar's ends mean the text's ends and nothing else, also where the text is far taller than
// its estimate: its first and last tenth here are.
TEST(ScrollModel, TheBarStandsAtAnEndOnlyWhileTheViewShowsThatEnd) {
  const Document document = Document::from_bytes(text::Encoding::kUtf8, lines(3000));
  const std::size_t head = document.size_bytes() / 10;
  const std::size_t tail = document.size_bytes() - head;
  ScrollModel model(document, [head, tail](const Segment& segment) {
    return segment.begin < head || segment.begin >= tail ? 300.0 : rows_of(segment);
  });
  model.set_page(300);
  const auto expect_ends_agree = [&model](const char* how, int step) {
    const double last = model.upper() - model.page();
    EXPECT_EQ(model.value() <= 0, model.at_start()) << how << ", step " << step;
    EXPECT_EQ(model.value() >= last, model.at_end()) << how << ", step " << step;
  };
  const struct {
    const char* how;
    double from;  // a share of the bar's range
    double pixels;
  } walks[] = {{"down from the middle", 0.5, 270}, {"up from the middle", 0.5, -270}};
  for (const auto& walk : walks) {
    model.move_to(walk.from * (model.upper() - model.page()));
    for (int step = 0; step < 2000 && !model.at_start() && !model.at_end(); ++step) {
      model.scroll_by(walk.pixels);
      expect_ends_agree(walk.how, step);
    }
    EXPECT_TRUE(walk.pixels > 0 ? model.at_end() : model.at_start()) << walk.how;
  }
  // From inside, the bar put at an end shows that end.
  model.move_to(0.5 * (model.upper() - model.page()));
  model.move_to(model.upper() - model.page());
  EXPECT_TRUE(model.at_end());
  // Segments measured since change the estimate: the bar stays at the end all the same.
  model.measured(1000, 50'000);
  EXPECT_DOUBLE_EQ(model.value(), model.upper() - model.page());
  model.move_to(0.5 * (model.upper() - model.page()));
  model.move_to(0);
  EXPECT_TRUE(model.at_start());
  model.measured(1000, 50'000);
  EXPECT_EQ(model.value(), 0);
}

TEST(ScrollModel, AShortTextHasNothingToScroll) {
  const Document document = Document::from_bytes(text::Encoding::kUtf8, "one\ntwo\n");
  ScrollModel model(document, rows_of);
  model.set_page(300);
  EXPECT_DOUBLE_EQ(model.upper(), model.page());
  model.move_to(100);
  EXPECT_TRUE(model.at_start());
  EXPECT_EQ(model.value(), 0);
}

}  // namespace
}  // namespace filemap::editing
