/*
 * Keeps a decoded copy of part of the document and tells a listener how that copy changes. Moves
 * and edits inside the window both end in one routine that decodes, announces the removal, swaps
 * the text and announces the insertion. The byte bounds, the character count and the text must
 * change together, since offsets are worked out from all of them. Edits must be reported after the
 * document has changed but before the window is used again.
 */
#include "editing/reading_window.h"

#include <algorithm>

namespace filemap::editing {
namespace {

// UTF-8 continuation bytes have 10 as their top two bits; a byte without them begins a character.
bool starts_character(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
}

bool is_break(char byte) {
  return byte == '\r' || byte == '\n';
}

std::size_t characters_in(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), starts_character));
}

}  // namespace

// Counts character starts from the front. In "aéb", offset 2 passes a and the two bytes of é and
// gives index 3; the offset past the last character gives the text's size.
std::size_t ReadingWindow::utf8_index(std::size_t offset) const {
  offset = std::min(offset, chars_);
  if (chars_ == utf8_.size()) {
    return offset;  // one byte a character
  }
  std::size_t index = 0;
  for (std::size_t seen = 0; index < utf8_.size(); ++index) {
    if (starts_character(utf8_[index])) {
      if (seen == offset) {
        break;
      }
      ++seen;
    }
  }
  return index;
}

// The end is cut first and the start then cut to it, so a reversed range gives an empty view.
std::string_view ReadingWindow::text(std::size_t from, std::size_t to) const {
  to = std::min(to, chars_);
  from = std::min(from, to);
  const std::size_t first = utf8_index(from);
  return std::string_view(utf8_).substr(first, utf8_index(to) - first);
}

std::size_t ReadingWindow::offset_of(std::size_t byte) const {
  if (byte <= begin_) {
    return 0;
  }
  if (byte >= end_) {
    return chars_;
  }
  return document_.char_of_byte(byte) - document_.char_of_byte(begin_);
}

ReadingWindow::Range ReadingWindow::line_at(std::size_t offset) const {
  std::size_t index = utf8_index(offset);
  // Between a CR and its LF is the end of the CR's line.
  if (index > 0 && index < utf8_.size() && utf8_[index - 1] == '\r' && utf8_[index] == '\n') {
    // Otherwise the LF would pass for an empty line of its own. In "ab\r\ncd", offset 3 steps back
    // to the CR and the line comes out as [0, 4).
    --index;
  }
  std::size_t start = index;
  while (start > 0 && !is_break(utf8_[start - 1])) {
    --start;
  }
  std::size_t end = index;
  while (end < utf8_.size() && !is_break(utf8_[end])) {
    ++end;
  }
  if (end < utf8_.size()) {
    end += utf8_[end] == '\r' && end + 1 < utf8_.size() && utf8_[end + 1] == '\n' ? 2 : 1;
  }
  const std::size_t start_offset = characters_in(std::string_view(utf8_).substr(0, start));
  return {.start = start_offset,
          .end = start_offset + characters_in(std::string_view(utf8_).substr(start, end - start))};
}

ReadingWindow::Stretch ReadingWindow::around(std::size_t focus) const {
  const std::size_t total = document_.size_chars();
  const std::size_t at = document_.char_of_byte(focus);
  std::size_t first = at > kReadingChars / 2 ? at - kReadingChars / 2 : 0;
  // Near the text's end the window slides back to stay full: with 100000 characters and the focus
  // at 90000, it starts at 34464, not 57232.
  first = std::min(first, total > kReadingChars ? total - kReadingChars : 0);
  Stretch stretch{.begin = document_.byte_of_char(first),
                  .end = document_.byte_of_char(std::min(total, first + kReadingChars))};
  // Nor end splits a CRLF: the pair goes wholly in.
  if (!document_.is_char_boundary(stretch.begin)) {
    --stretch.begin;
  }
  if (!document_.is_char_boundary(stretch.end)) {
    ++stretch.end;
  }
  return stretch;
}

// Edits inside the window may let it grow to twice kReadingChars before it is cut down again. An
// end that is also the text's end needs no margin.
bool ReadingWindow::keeps(std::size_t focus) const {
  if (focus < begin_ || focus > end_ || chars_ > 2 * kReadingChars) {
    return false;
  }
  const std::size_t before = offset_of(focus);
  return (begin_ == 0 || before >= kReadingMargin) &&
         (end_ == document_.size_bytes() || chars_ - before >= kReadingMargin);
}

void ReadingWindow::take(Stretch stretch, std::size_t at, std::size_t removed,
                         ReadingListener& listener) {
  // Decoded first: a failure to find room for it leaves the window as it was and told nothing.
  std::string utf8;
  const text::Encoding encoding = document_.encoding();
  std::size_t length = 0;
  document_.for_each_piece(stretch.begin, stretch.end, [&](std::string_view bytes) {
    length += text::decoded_length(bytes, encoding);
  });
  // The first pass only measures, so that the second can fill one allocation.
  utf8.reserve(length + 1);
  document_.for_each_piece(stretch.begin, stretch.end, [&](std::string_view bytes) {
    text::append_decoded(utf8, bytes, encoding);
  });
  const std::size_t chars =
      document_.char_of_byte(stretch.end) - document_.char_of_byte(stretch.begin);
  if (removed > 0) {
    listener.removing(at, removed);
  }
  // The insertion's length follows from the counts: 100 old characters less 5 removed keep 95, so
  // a new text of 98 has 3 inserted.
  const std::size_t kept = chars_ - removed;
  utf8_ = std::move(utf8);
  begin_ = stretch.begin;
  end_ = stretch.end;
  chars_ = chars;
  if (chars_ > kept) {
    listener.inserted(at, chars_ - kept);
  }
}

void ReadingWindow::place(std::size_t focus, ReadingListener& listener) {
  take(around(focus), 0, chars_, listener);
}

void ReadingWindow::follow(std::size_t focus, ReadingListener& listener) {
  if (!keeps(focus)) {
    place(focus, listener);
  }
}

void ReadingWindow::edited(const document::Change& change, std::size_t focus,
                           ReadingListener& listener) {
  // A case conversion tells only the bytes that changed: from inside a character, maybe.
  std::size_t begin = change.begin;
  while (begin > 0 && !document_.is_char_boundary(begin)) {
    --begin;
  }
  // The bytes stepped back over count as both removed and inserted, which leaves the change in
  // size the same.
  const std::size_t removed = change.removed + (change.begin - begin);
  const std::size_t inserted = change.inserted + (change.begin - begin);
  // An insertion exactly at either end of the window counts as inside it.
  if (begin >= begin_ && begin + removed <= end_) {
    const std::size_t end = end_ - removed + inserted;
    const std::size_t start_char = document_.char_of_byte(begin_);
    const std::size_t chars = document_.char_of_byte(end) - start_char;
    if (chars > 2 * kReadingChars) {
      take(around(focus), 0, chars_, listener);
    } else {
      const std::size_t at = document_.char_of_byte(begin) - start_char;
      const std::size_t inserted_chars = document_.char_of_byte(begin + inserted) - start_char - at;
      // The document no longer holds the removed text, so its characters are derived: 100 before,
      // 4 inserted and 94 now make 10 removed.
      take({.begin = begin_, .end = end}, at, chars_ + inserted_chars - chars, listener);
    }
  } else if (begin + removed <= begin_) {
    // An edit wholly before the window shifts its bytes but not its text, so the listener hears
    // nothing.
    begin_ = begin_ - removed + inserted;
    end_ = end_ - removed + inserted;
  } else if (begin < end_) {
    // An edit across one of the window's ends leaves no bounds to adjust, so the whole text is
    // replaced.
    take(around(focus), 0, chars_, listener);
  }
  follow(focus, listener);
}

}  // namespace filemap::editing
