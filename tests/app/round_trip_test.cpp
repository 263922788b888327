// Byte-exact round trips through the window: what a file shows, and what the save, the case
// buttons and the save again leave on disk.

#include <string>

#include "form_harness.h"

namespace filemap::app::testing {
namespace {

struct RoundTrip {
  const char* name;
  std::string bytes;
  std::string shown;  // the memo's text, UTF-8
  std::string upper;  // the file after "В верхний регистр" and a save
  std::string lower;  // the file after "В нижний регистр" and a save
};

class RoundTrips : public FormTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTrips, SaveWritesBackTheBytesAndTheCaseButtonsChangeOnlyLetters) {
  const RoundTrip& trip = GetParam();
  const std::string path = folder.write("trip.txt", trip.bytes);
  show_file(path);
  EXPECT_EQ(memo_text(), trip.shown);
  click(*form->Button6);
  EXPECT_EQ(read_file(path), trip.bytes);
  click(*form->Button5);
  click(*form->Button6);
  EXPECT_EQ(read_file(path), trip.upper);
  click(*form->Button7);
  click(*form->Button6);
  EXPECT_EQ(read_file(path), trip.lower);
  EXPECT_TRUE(message_boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTrips,
    ::testing::Values(
        RoundTrip{"Windows1251WithCrLf",
                  "\xcf\xf0\xe8\xe2\xe5\xf2, World!\r\n\xd1\xf2\xf0\xee\xea\xe0 2: \xb8\xa8 \xb9"
                  "5\r\n",
                  "Привет, World!\r\nСтрока 2: ёЁ №5\r\n",
                  "\xcf\xd0\xc8\xc2\xc5\xd2, WORLD!\r\n\xd1\xd2\xd0\xce\xca\xc0 2: \xa8\xa8 \xb9"
                  "5\r\n",
                  "\xef\xf0\xe8\xe2\xe5\xf2, world!\r\n\xf1\xf2\xf0\xee\xea\xe0 2: \xb8\xb8 \xb9"
                  "5\r\n"},
        // Control bytes and the byte that windows-1251 leaves unassigned come back as they were.
        RoundTrip{"Windows1251WithControlBytes", "\x01\x1f\x7f\x98\xff\t\xe0\r",
                  "\x01\x1f\x7f\xc2\x98я\tа\r", "\x01\x1f\x7f\x98\xdf\t\xc0\r",
                  "\x01\x1f\x7f\x98\xff\t\xe0\r"},
        RoundTrip{"Utf8WithMixedLineEnds", "Über, мир!\r\nline two\rthird\n\x01\x7f end",
                  "Über, мир!\r\nline two\rthird\n\x01\x7f end",
                  "ÜBER, МИР!\r\nLINE TWO\rTHIRD\n\x01\x7f END",
                  "über, мир!\r\nline two\rthird\n\x01\x7f end"}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace filemap::app::testing
