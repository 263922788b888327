/*
 * Turns each edit into one document replacement, and decides whether it extends the previous undo
 * step by comparing its place and kind with the remembered last edit. Undo and redo forget that
 * edit, so whatever is typed or deleted next starts a new step.
 */
#include "memo/editor.h"

#include <string>

#include "text/codec.h"

namespace filemap::memo {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

bool is_line_break(std::string_view utf8) {
  return utf8.find_first_of("\r\n") != std::string_view::npos;
}

// One character: its first byte and the continuation bytes after it.
bool is_one_character(std::string_view utf8) {
  if (utf8.empty()) {
    return false;
  }
  // Continuation bytes have 10 as their top bits: in C3 A9 the second byte passes, in "ab" the
  // second, 62, does not.
  for (std::size_t i = 1; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0U) != 0x80U) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool Editor::joins_last(EditKind kind, std::size_t begin, std::size_t end,
                        std::string_view utf8) const {
  if (!last_ || last_->kind != kind || kind == EditKind::kOther) {
    return false;
  }
  const document::Change& last = last_->change;
  switch (kind) {
    // Typing "foo bar" gives two steps, "foo" and " bar": the space follows a non-space and starts
    // one, and the b after it joins.
    case EditKind::kTyping:
      // A new word, after what was not a space, starts a step; a line break is a step alone.
      return begin == end && begin == last.begin + last.inserted && is_one_character(utf8) &&
             !is_line_break(utf8) && (!is_space(utf8.front()) || last_->ended_in_space);
    // Each Backspace ends where the last one began, while deleting forward leaves the caret, and
    // so begin, in place.
    case EditKind::kDeletingBack:
      return utf8.empty() && end == last.begin;
    case EditKind::kDeletingForward:
      return utf8.empty() && begin == last.begin;
    case EditKind::kOther:
      break;
  }
  return false;
}

document::Change Editor::replace(std::size_t begin, std::size_t end, std::string_view utf8,
                                 EditKind kind) {
  // Decided before last_ is overwritten below with this edit.
  const bool joins = joins_last(kind, begin, end, utf8);
  const std::string bytes =
      document_.encoding() == text::Encoding::kUtf8
          ? text::filter_insertion(utf8, document_.encoding())
          : text::encode(text::filter_insertion(utf8, document_.encoding()), document_.encoding());
  const document::Change change = document_.replace(
      begin, end, bytes, joins ? document::Step::kMergeWithPrevious : document::Step::kNew);
  last_ = LastEdit{kind, change, !utf8.empty() && is_space(utf8.back())};
  return change;
}

std::optional<document::Change> Editor::undo() {
  last_.reset();
  return document_.undo();
}

std::optional<document::Change> Editor::redo() {
  last_.reset();
  return document_.redo();
}

}  // namespace filemap::memo
