// Which of the memo's views a mapped file's text goes to, at the exact edges: GTK's text view
// takes a text shorter than 4 MiB whose every line, its break left out, is shorter than 16 KiB;
// anything else goes to the memo's own view.

#include <cstddef>
#include <string>
#include <vector>

#include "memo_behaviour.h"

namespace filemap::app::testing {
namespace {

constexpr std::size_t kLineEdge = TMemo::kSmallLineBelow;
constexpr std::size_t kTextEdge = TMemo::kSmallTextBelow;
static_assert(kLineEdge == std::size_t{16} * 1024 && kTextEdge == std::size_t{4} * 1024 * 1024);

struct Choice {
  std::string name;
  std::string bytes;
  TMemo::ViewKind view;
};

// Lines of 64 bytes ("a"s and an LF), up to exactly `size` bytes.
std::string short_lines(std::size_t size) {
  const std::string line = std::string(63, 'a') + '\n';
  std::string text;
  text.reserve(size);
  while (text.size() + line.size() <= size) {
    text += line;
  }
  text.append(size - text.size(), 'b');
  return text;
}

using ViewChoice = FormTest;

TEST_F(ViewChoice, ALineOf16KiBOrMoreGoesToTheLargeViewItsBreakNotCounted) {
  std::vector<Choice> choices;
  for (const char* line_break : {"\n", "\r\n", "\r"}) {
    const std::string named = line_break[0] == '\r' && line_break[1] == '\n' ? "CRLF"
                              : line_break[0] == '\r'                        ? "CR"
                                                                             : "LF";
    for (const std::size_t length : {kLineEdge - 1, kLineEdge}) {
      const TMemo::ViewKind view =
          length < kLineEdge ? TMemo::ViewKind::kSmall : TMemo::ViewKind::kLarge;
      const std::string line(length, 'x');
      choices.push_back({std::to_string(length) + " bytes, then " + named,
                         "first\n" + line + line_break + "last", view});
      choices.push_back({"a last line of " + std::to_string(length) + " bytes after " + named,
                         std::string("first") + line_break + line, view});
    }
  }
  // Bytes, not characters: "ж" is two bytes in UTF-8.
  std::string two_byte_line;
  for (std::size_t i = 0; i < kLineEdge / 2; ++i) {
    two_byte_line += "ж";
  }
  choices.push_back({"8192 two-byte characters", two_byte_line + "\n", TMemo::ViewKind::kLarge});
  choices.push_back({"8191 two-byte characters and one more byte", two_byte_line.substr(2) + "y\n",
                     TMemo::ViewKind::kSmall});

  for (std::size_t i = 0; i < choices.size(); ++i) {
    const Choice& choice = choices[i];
    SCOPED_TRACE(choice.name);
    show_file(folder.write("line" + std::to_string(i) + ".txt", choice.bytes));
    EXPECT_EQ(form->Memo1->view_kind(), choice.view);
    EXPECT_EQ(form->Memo1->document().text(0, form->Memo1->document().size_bytes()), choice.bytes);
  }
}

TEST_F(ViewChoice, AText4MiBOrLongerGoesToTheLargeView) {
  const Choice choices[] = {
      {"4 MiB less a byte", short_lines(kTextEdge - 1), TMemo::ViewKind::kSmall},
      {"4 MiB", short_lines(kTextEdge), TMemo::ViewKind::kLarge},
      {"4 MiB less a byte again", short_lines(kTextEdge - 1), TMemo::ViewKind::kSmall}};
  for (std::size_t i = 0; i < std::size(choices); ++i) {
    const Choice& choice = choices[i];
    SCOPED_TRACE(choice.name);
    show_file(folder.write("text" + std::to_string(i) + ".txt", choice.bytes));
    EXPECT_EQ(form->Memo1->view_kind(), choice.view);
    // The own view's text comes in part: its rest behind the first frame.
    ASSERT_TRUE(run_until([this] { return !form->Memo1->busy(); }));
    EXPECT_EQ(form->Memo1->view_kind(), choice.view);
    EXPECT_EQ(form->Memo1->document().size_bytes(), choice.bytes.size());
  }
}

}  // namespace
}  // namespace filemap::app::testing
