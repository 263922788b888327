// What input methods read and delete around the caret, as GTK's text view gives it to them:
// reconversion and several input methods look at the text before the caret and replace some of
// it. The text they see is UTF-8; the document keeps its own encoding.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "memo/barrier.h"
#include "memo/large/text.h"
#include "text/codec.h"

namespace filemap::memo::large {
namespace {

// The caret's line is the surrounding text, but no more than this either side of the caret and of
// the selection's anchor, so that a line of megabytes is never decoded for a key press.
constexpr std::size_t kSurroundingReach = 4096;

bool is_break(char c) {
  return c == '\r' || c == '\n';
}

// A position moved by deleting [begin, end): after the deletion it moves back with the text,
// inside it it goes to where the deletion was.
std::size_t after_deletion(std::size_t position, std::size_t begin, std::size_t end) {
  if (position <= begin) {
    return position;
  }
  return position >= end ? position - (end - begin) : begin;
}

}  // namespace

void LargeText::set_up_surrounding() {
  const auto retrieve = +[](LargeText* self) -> gboolean {
    return barrier(
        "the input method's surrounding text",
        [self] {
          self->give_surrounding();
          return TRUE;
        },
        FALSE);
  };
  g_signal_connect_swapped(im_, "retrieve-surrounding", G_CALLBACK(retrieve), this);
  const auto remove = +[](LargeText* self, int offset, int n_chars) -> gboolean {
    return barrier(
        "the input method's deletion around the caret",
        [self, offset, n_chars] {
          self->delete_surrounding(offset, n_chars);
          return TRUE;
        },
        FALSE);
  };
  g_signal_connect_swapped(im_, "delete-surrounding", G_CALLBACK(remove), this);
}

std::size_t LargeText::boundary_toward(std::size_t position, std::size_t toward) const {
  while (!document_.is_char_boundary(position)) {
    position = position > toward ? position - 1 : position + 1;
  }
  return position;
}

void LargeText::give_surrounding() {
  const std::size_t caret = selection_.caret;
  const std::size_t size = document_.size_bytes();
  // A selection too long to give whole is given as far as the reach goes from the caret.
  const std::size_t anchor =
      boundary_toward(std::clamp(selection_.anchor, caret - std::min(caret, kSurroundingReach),
                                 std::min(size, caret + kSurroundingReach)),
                      caret);
  const std::size_t low = std::min(anchor, caret);
  const std::size_t high = std::max(anchor, caret);

  // From the start of the first selected line to the end of the last, within the reach.
  const std::size_t from = boundary_toward(low - std::min(low, kSurroundingReach), low);
  const std::string before = document_.text(from, low);
  const std::size_t last_break = before.find_last_of("\r\n");
  std::string_view before_text = before;
  if (last_break != std::string::npos) {
    before_text.remove_prefix(last_break + 1);
  }
  const std::string after =
      document_.text(high, boundary_toward(std::min(size, high + kSurroundingReach), high));
  const auto line_end = std::find_if(after.begin(), after.end(), is_break);
  const std::string_view after_text(after.data(),
                                    static_cast<std::size_t>(line_end - after.begin()));

  const text::Encoding encoding = document_.encoding();
  std::string utf8;
  text::append_decoded(utf8, before_text, encoding);
  const std::size_t low_index = utf8.size();
  text::append_decoded(utf8, document_.text(low, high), encoding);
  const std::size_t high_index = utf8.size();
  text::append_decoded(utf8, after_text, encoding);
  const auto index = [&](std::size_t position) {
    return static_cast<int>(position == low ? low_index : high_index);
  };
  gtk_im_context_set_surrounding_with_selection(im_, utf8.data(), static_cast<int>(utf8.size()),
                                                index(caret), index(anchor));
}

// Characters counted from the caret, as the input method counts them in the surrounding text;
// a range past the text's ends is cut to them, and a CRLF goes whole or stays whole.
void LargeText::delete_surrounding(int offset, int n_chars) {
  if (!go_on(false, [this, offset, n_chars] { delete_surrounding(offset, n_chars); })) {
    return;
  }
  const auto chars = static_cast<std::int64_t>(document_.size_chars());
  const auto caret = static_cast<std::int64_t>(document_.char_of_byte(selection_.caret));
  const auto byte_of = [&](std::int64_t character) {
    return document_.byte_of_char(
        static_cast<std::size_t>(std::clamp<std::int64_t>(character, 0, chars)));
  };
  std::size_t begin = byte_of(caret + offset);
  std::size_t end = byte_of(caret + offset + n_chars);
  if (begin > end) {
    std::swap(begin, end);
  }
  // The only place between characters that is no boundary is between a CR and its LF.
  if (!document_.is_char_boundary(begin)) {
    --begin;
  }
  if (!document_.is_char_boundary(end)) {
    ++end;
  }
  if (begin == end) {
    return;
  }
  const Selection before = selection_;
  const document::Change change = editor_.replace(begin, end, "", editing::EditKind::kOther);
  selection_ = {after_deletion(before.anchor, begin, end),
                after_deletion(before.caret, begin, end)};
  after_edit(change);
}

}  // namespace filemap::memo::large
