// Map and read on Wayland shows the file's text in the memo, drawn, in either view; a save after
// "В верхний регистр" leaves the file holding exactly the memo's bytes.

#include <cctype>
#include <cstddef>
#include <string>

#include "tests/app/window_picture.h"
#include "wayland_form.h"

namespace filemap::app::testing {
namespace {

struct Text {
  const char* name;
  std::string bytes;
  // The same text after "В верхний регистр", as the file holds it once saved.
  std::string upper;
  TMemo::ViewKind view;
};

// Short lines of ASCII up to at least `size` bytes, its first line shorter than the memo's width.
Text ascii_lines(const char* name, std::size_t size, TMemo::ViewKind view) {
  Text text{name, {}, {}, view};
  for (int line = 0; text.bytes.size() < size; ++line) {
    text.bytes += "line " + std::to_string(line) + " of the text, WWWW\n";
  }
  text.upper = text.bytes;
  for (char& byte : text.upper) {
    byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
  }
  return text;
}

std::vector<Text> texts() {
  return {
      {"UTF-8 Cyrillic, GTK's text view", "Первая строка WWWW\r\nвторая строка\r\n",
       "ПЕРВАЯ СТРОКА WWWW\r\nВТОРАЯ СТРОКА\r\n", TMemo::ViewKind::kSmall},
      ascii_lines("4 MiB and more, the memo's own view", TMemo::kSmallTextBelow + 1000,
                  TMemo::ViewKind::kLarge),
  };
}

using WaylandMap = WaylandForm;

TEST_F(WaylandMap, TheTextIsShownInEitherViewAndSavedByteForByte) {
  for (const Text& text : texts()) {
    SCOPED_TRACE(text.name);
    const std::string path = folder.write("shown.txt", text.bytes);
    show_file(path);
    ASSERT_TRUE(
        run_until([&] { return form->Memo1->document().size_bytes() == text.bytes.size(); }));
    EXPECT_EQ(form->Memo1->view_kind(), text.view);
    EXPECT_TRUE(memo_text() == text.bytes) << "the memo's text differs from the file's";
    EXPECT_GT(dark_points_on_the_first_row(*form, *form->Memo1), 20);

    click(*form->Button5);
    click(*form->Button6);
    // The own view's text is converted behind the first frame; the save waits for it.
    ASSERT_TRUE(run_until([&] { return !form->Memo1->busy(); }));
    EXPECT_TRUE(message_boxes().empty());
    EXPECT_TRUE(read_file(path) == text.upper) << "the file differs from the memo's text";

    click(*form->Button8);
    EXPECT_TRUE(message_boxes().empty());
  }
}

}  // namespace
}  // namespace filemap::app::testing
