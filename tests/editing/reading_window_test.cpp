// The window of a long text that screen readers are given: where it lies, what it holds decoded,
// and what a listener is told, in order, as the caret moves and the text is edited. The text a
// listener is told of is read out of the window at the moment it is told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/reading_window.h"

namespace filemap::editing {
namespace {

using document::Change;
using document::Document;
using text::Encoding;

struct Told {
  bool removal;
  std::size_t at;
  std::size_t count;
  std::string text;  // what the window held there when told
  friend bool operator==(const Told&, const Told&) = default;
};

Told removal(std::size_t at, std::size_t count, std::string text) {
  return {.removal = true, .at = at, .count = count, .text = std::move(text)};
}
Told insertion(std::size_t at, std::size_t count, std::string text) {
  return {.removal = false, .at = at, .count = count, .text = std::move(text)};
}

std::ostream& operator<<(std::ostream& out, const Told& told) {
  return out << (told.removal ? "removing " : "inserted ") << told.at << "+" << told.count << " \""
             << told.text.substr(0, 40) << "\"";
}

class Recorder final : public ReadingListener {
 public:
  explicit Recorder(const ReadingWindow& window) : window_(window) {}
  void removing(std::size_t at, std::size_t count) override { note(true, at, count); }
  void inserted(std::size_t at, std::size_t count) override { note(false, at, count); }
  std::vector<Told> take() { return std::exchange(told_, {}); }

 private:
  void note(bool removal, std::size_t at, std::size_t count) {
    told_.push_back({.removal = removal,
                     .at = at,
                     .count = count,
                     .text = std::string(window_.text(at, at + count))});
  }
  const ReadingWindow& window_;
  std::vector<Told> told_;
};

// Numbered lines of 16 characters: "line 000001 abc\n".
std::string numbered_lines(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    text += "line " + std::string(6 - number.size(), '0') + number + " abc\n";
  }
  return text;
}

struct Fixture {
  explicit Fixture(const std::string& bytes, Encoding encoding = Encoding::kUtf8)
      : document(Document::from_bytes(encoding, bytes)) {
    window.place(0, recorder);
  }
  Document document;
  ReadingWindow window{document};
  Recorder recorder{window};
};

TEST(ReadingWindow, AShortTextIsGivenWholeDecodedFromItsEncoding) {
  const struct {
    const char* name;
    Encoding encoding;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {.name = "ASCII", .encoding = Encoding::kUtf8, .bytes = "one\r\ntwo", .utf8 = "one\r\ntwo"},
      {.name = "UTF-8 Cyrillic",
       .encoding = Encoding::kUtf8,
       .bytes = "строка\nещё",
       .utf8 = "строка\nещё"},
      {.name = "windows-1251",
       .encoding = Encoding::kWindows1251,
       .bytes = "\xf1\xf2\xf0\xee\xea\xe0\n\xe5\xf9\xb8",
       .utf8 = "строка\nещё"},
      {.name = "empty", .encoding = Encoding::kUtf8, .bytes = "", .utf8 = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.bytes, c.encoding);
    EXPECT_EQ(f.window.utf8(), c.utf8);
    EXPECT_EQ(f.window.begin(), 0u);
    EXPECT_EQ(f.window.end(), c.bytes.size());
    EXPECT_EQ(f.window.chars(), f.document.size_chars());
    EXPECT_EQ(f.window.text(0, static_cast<std::size_t>(-1)), c.utf8);
    EXPECT_EQ(f.window.offset_of(c.bytes.size()), f.document.size_chars());
    // Placed anew, it was told as one insertion of all it holds.
    if (!c.utf8.empty()) {
      EXPECT_EQ(f.recorder.take(), (std::vector<Told>{insertion(0, f.window.chars(), c.utf8)}));
    }
  }
}

TEST(ReadingWindow, ItsTextIsCutByCharactersAndItsLinesEndAfterTheirBreaks) {
  Fixture f("ab\r\nжё\rx\n\nend");
  EXPECT_EQ(f.window.text(2, 6), "\r\nжё");
  EXPECT_EQ(f.window.text(9, 100), "\nend");
  EXPECT_EQ(f.window.text(7, 3), "");
  using Range = ReadingWindow::Range;
  EXPECT_EQ(f.window.line_at(0), (Range{0, 4}));
  EXPECT_EQ(f.window.line_at(3), (Range{0, 4}));  // between the CR and its LF
  EXPECT_EQ(f.window.line_at(5), (Range{4, 7}));
  EXPECT_EQ(f.window.line_at(9), (Range{9, 10}));
  EXPECT_EQ(f.window.line_at(13), (Range{10, 13}));
}

TEST(ReadingWindow, ALongTextIsGivenAroundTheFocusAndMovesOnlyNearItsEnds) {
  const std::string text = numbered_lines(kReadingChars);  // 16 times the window
  Fixture f(text);
  EXPECT_EQ(f.window.begin(), 0u);
  EXPECT_EQ(f.window.chars(), kReadingChars);
  EXPECT_EQ(f.window.utf8(), text.substr(0, kReadingChars));
  f.recorder.take();

  // Within the margin of the far end: it stays.
  f.window.follow(kReadingChars - kReadingMargin, f.recorder);
  EXPECT_TRUE(f.recorder.take().empty());
  EXPECT_EQ(f.window.begin(), 0u);

  // Past it: one removal of the old text, then one insertion of the new, centred on the focus.
  const std::size_t focus = kReadingChars - kReadingMargin + 1;
  f.window.follow(focus, f.recorder);
  EXPECT_EQ(f.recorder.take(),
            (std::vector<Told>{
                {true, 0, kReadingChars, text.substr(0, kReadingChars)},
                {false, 0, kReadingChars, text.substr(focus - kReadingChars / 2, kReadingChars)}}));
  EXPECT_EQ(f.window.begin(), focus - kReadingChars / 2);
  EXPECT_EQ(f.window.offset_of(focus), kReadingChars / 2);
  EXPECT_EQ(f.window.offset_of(0), 0u);
  EXPECT_EQ(f.window.offset_of(text.size()), kReadingChars);

  // At the end the window ends with the text, a whole window long.
  f.window.follow(text.size(), f.recorder);
  EXPECT_EQ(f.recorder.take().size(), 2u);
  EXPECT_EQ(f.window.end(), text.size());
  EXPECT_EQ(f.window.utf8(), text.substr(text.size() - kReadingChars));
  EXPECT_EQ(f.window.offset_of(text.size()), kReadingChars);
}

TEST(ReadingWindow, EditsInsideAreToldExactlyAndEditsBeforeItOnlyMoveItsBytes) {
  const std::string text = numbered_lines(kReadingChars / 4);  // four windows
  Fixture f(text);
  f.window.follow(text.size() / 2, f.recorder);
  const std::size_t begin = f.window.begin();
  ASSERT_GT(begin, 0u);
  // The caret stays in the middle, so that the window stays put.
  const std::size_t middle = begin + kReadingChars / 2;
  f.recorder.take();

  struct Case {
    const char* name;
    std::size_t at;       // from the window's start
    std::size_t removed;  // bytes
    std::string inserted;
    std::vector<Told> told;
  };
  const Case cases[] = {
      {.name = "a typed character",
       .at = 1000,
       .removed = 0,
       .inserted = "ж",
       .told = {insertion(1000, 1, "ж")}},
      {.name = "a deletion",
       .at = 1000,
       .removed = 2,
       .inserted = "",
       .told = {removal(1000, 1, "ж")}},
      {.name = "a replacement",
       .at = 16,
       .removed = 4,
       .inserted = "LINE",
       .told = {removal(16, 4, text.substr(begin + 16, 4)), insertion(16, 4, "LINE")}},
  };
  std::string expected = f.window.utf8();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Change change = f.document.replace(begin + c.at, begin + c.at + c.removed, c.inserted);
    f.window.edited(change, middle, f.recorder);
    EXPECT_EQ(f.recorder.take(), c.told);
    expected.replace(c.at, c.removed, c.inserted);
    EXPECT_EQ(f.window.utf8(), expected);
    EXPECT_EQ(f.window.begin(), begin);
  }

  // Before the window: the same text, later in the document; nothing is told.
  const Change change = f.document.insert(0, "пролог\n");
  f.window.edited(change, middle + change.inserted, f.recorder);
  EXPECT_TRUE(f.recorder.take().empty());
  EXPECT_EQ(f.window.begin(), begin + change.inserted);
  EXPECT_EQ(f.window.utf8(), expected);
  EXPECT_EQ(f.window.offset_of(begin + change.inserted + 1000), 1000u);
}

TEST(ReadingWindow, AnEditAcrossItsStartOrTooLargeToTellPlacesItAnew) {
  const std::string text = numbered_lines(kReadingChars / 4);
  const struct {
    const char* name;
    std::size_t from;  // from the window's start, backwards for an edit across it
    bool across;
    std::size_t inserted;
  } cases[] = {
      {.name = "across its start", .from = 10, .across = true, .inserted = 1},
      {.name = "a paste of three windows",
       .from = 100,
       .across = false,
       .inserted = 3 * kReadingChars},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(text);
    f.window.follow(text.size() / 2, f.recorder);
    f.recorder.take();
    const std::size_t begin = f.window.begin();
    const std::size_t at = c.across ? begin - c.from : begin + c.from;
    const Change change =
        f.document.replace(at, c.across ? begin + c.from : at, std::string(c.inserted, 'x'));
    f.window.edited(change, at + c.inserted, f.recorder);
    const std::vector<Told> told = f.recorder.take();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[0].removal);
    EXPECT_EQ(told[0].count, kReadingChars);
    EXPECT_FALSE(told[1].removal);
    EXPECT_EQ(told[1].count, f.window.chars());
    EXPECT_LE(f.window.chars(), kReadingChars);
    const std::string now = f.document.text(f.window.begin(), f.window.end());
    EXPECT_EQ(f.window.utf8(), now);
    EXPECT_EQ(f.window.offset_of(at + c.inserted),
              f.document.char_of_byte(at + c.inserted) - f.document.char_of_byte(f.window.begin()));
  }
}

// In UTF-8 the conversion of "а" changes only its second byte.
TEST(ReadingWindow, ACaseConversionInsideIsToldOverWholeCharacters) {
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kWindows1251}) {
    SCOPED_TRACE(encoding == Encoding::kUtf8 ? "UTF-8" : "windows-1251");
    Fixture f(text::encode("АБВ аб", encoding), encoding);
    f.recorder.take();
    const Change change = f.document.to_upper().value_or(Change{});
    ASSERT_NE(change, Change{});
    f.window.edited(change, 0, f.recorder);
    EXPECT_EQ(f.recorder.take(), (std::vector<Told>{removal(4, 2, "аб"), insertion(4, 2, "АБ")}));
    EXPECT_EQ(f.window.utf8(), "АБВ АБ");
  }
}

TEST(ReadingWindow, ItNeverSplitsACrlf) {
  // Lines of 15 characters and a CRLF: a window's first character is a CR's when the window
  // would start on the LF.
  std::string text;
  while (text.size() < 4 * kReadingChars) {
    text += "abcdefghijklmno\r\n";
  }
  Fixture f(text);
  for (std::size_t focus = text.size() / 2; focus < text.size() / 2 + 17; ++focus) {
    f.window.place(focus, f.recorder);
    EXPECT_TRUE(f.document.is_char_boundary(f.window.begin())) << focus;
    EXPECT_TRUE(f.document.is_char_boundary(f.window.end())) << focus;
  }
}

}  // namespace
}  // namespace filemap::editing
