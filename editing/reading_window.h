// The stretch of a long text that screen readers are given: about kReadingChars characters
// around the caret, or around the top of the view when the caret is out of sight, decoded to
// UTF-8. A text of megabytes is never given whole: GTK asks for all of it on every count of its
// characters. The window stays put while its focus keeps kReadingMargin characters from both of
// its ends (or reaches the text's own end), and moves to the focus once it does not; a move is
// one removal of the old text and one insertion of the new. An edit inside the window is told as
// exactly what it removed and inserted. Offsets are characters from the window's start. No GTK.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "document/document.h"

namespace filemap::editing {

inline constexpr std::size_t kReadingChars = 64 * 1024;
inline constexpr std::size_t kReadingMargin = kReadingChars / 4;

// Who is told how the window's text changes: of a removal while the window still holds the
// text removed, of an insertion once it holds the text inserted (as GTK wants to be told).
class ReadingListener {
 public:
  ReadingListener() = default;
  ReadingListener(const ReadingListener&) = delete;
  ReadingListener& operator=(const ReadingListener&) = delete;
  virtual void removing(std::size_t at, std::size_t count) = 0;
  virtual void inserted(std::size_t at, std::size_t count) = 0;

 protected:
  ~ReadingListener() = default;
};

class ReadingWindow {
 public:
  // Empty until placed.
  explicit ReadingWindow(const document::Document& document) : document_(document) {}

  // The window's bytes of the document.
  [[nodiscard]] std::size_t begin() const { return begin_; }
  [[nodiscard]] std::size_t end() const { return end_; }
  [[nodiscard]] std::size_t chars() const { return chars_; }
  // The window's text, NUL-terminated.
  [[nodiscard]] const std::string& utf8() const { return utf8_; }
  // Its characters [from, to), cut to its length.
  [[nodiscard]] std::string_view text(std::size_t from, std::size_t to) const;
  // A byte of the document as an offset in the window, cut to the window's ends.
  [[nodiscard]] std::size_t offset_of(std::size_t byte) const;
  // The line (CRLF, CR or LF ends one) holding the offset: [start, end), the end after its
  // break; cut to the window.
  struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  [[nodiscard]] Range line_at(std::size_t offset) const;

  // A new text in the document: the window around `focus` (a byte) takes the old one's place.
  void place(std::size_t focus, ReadingListener& listener);
  // The caret or the view moved: the window moves with `focus` when it has come near an end.
  void follow(std::size_t focus, ReadingListener& listener);
  // The document changed by `change` (the window has not followed it yet); then it follows
  // `focus`.
  void edited(const document::Change& change, std::size_t focus, ReadingListener& listener);

 private:
  struct Stretch {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  [[nodiscard]] Stretch around(std::size_t focus) const;
  [[nodiscard]] bool keeps(std::size_t focus) const;
  // Takes the document's [begin, end) as the window's text, telling the listener that
  // [at, at + removed) of the old text makes way for what the new one holds there.
  void take(Stretch stretch, std::size_t at, std::size_t removed, ReadingListener& listener);
  [[nodiscard]] std::size_t utf8_index(std::size_t offset) const;

  const document::Document& document_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t chars_ = 0;
  std::string utf8_;
};

}  // namespace filemap::editing
