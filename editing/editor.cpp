#include "editing/editor.h"

#include <algorithm>
#include <string>

#include "text/codec.h"

namespace filemap::editing {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

bool is_break(char c) {
  return c == '\r' || c == '\n';
}

// One character: its first byte and the continuation bytes after it.
bool is_one_character(std::string_view utf8) {
  if (utf8.empty()) {
    return false;
  }
  for (std::size_t i = 1; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0U) != 0x80U) {
      return false;
    }
  }
  return true;
}

// One change for `first` followed by `second`: the store may widen either to take in a CR or an
// LF it joins, so the second may reach before the first.
document::Change followed_by(const document::Change& first, const document::Change& second) {
  const std::size_t begin = std::min(first.begin, second.begin);
  // Where the two together end, in the text between them.
  const std::size_t end = std::max(first.begin + first.inserted, second.begin + second.removed);
  return {begin, end - first.inserted + first.removed - begin,
          end - second.removed + second.inserted - begin};
}

}  // namespace

bool Editor::joins_last(EditKind kind, std::size_t begin, std::size_t end,
                        std::string_view utf8) const {
  if (!last_ || last_->kind != kind) {
    return false;
  }
  const document::Change& last = last_->change;
  switch (kind) {
    case EditKind::kTyping:
      return begin == end && begin == last.begin + last.inserted && is_one_character(utf8) &&
             !is_break(utf8.front()) && !last_->ended_in_break &&
             (!is_space(utf8.front()) || last_->ended_in_space);
    case EditKind::kDeletingBack:
      return utf8.empty() && end == last.begin;
    case EditKind::kDeletingForward: {
      if (!utf8.empty() || begin != last.begin || begin == end) {
        return false;
      }
      // Spaces and line breaks count alike here: both start a new step after anything else.
      const char first = document_.text(begin, begin + 1).front();
      return !(is_space(first) || is_break(first)) || last_->ended_in_space ||
             last_->ended_in_break;
    }
    case EditKind::kOther:
      break;
  }
  return false;
}

bool Editor::deletion_joins_a_break(std::size_t begin, std::size_t end) const {
  return begin > 0 && end < document_.size_bytes() && document_.text(begin - 1, begin) == "\r" &&
         document_.text(end, end + 1) == "\n";
}

document::Change Editor::apply(std::size_t begin, std::size_t end, std::string_view utf8,
                               EditKind kind, bool joins) {
  // What the edit types or deletes, for the grouping of the next one.
  const std::string deleted_end = begin < end ? document_.text(end - 1, end) : std::string();
  const std::string bytes =
      document_.encoding() == text::Encoding::kUtf8
          ? text::filter_insertion(utf8, document_.encoding())
          : text::encode(text::filter_insertion(utf8, document_.encoding()), document_.encoding());
  const document::Change change = document_.replace(
      begin, end, bytes, joins ? document::Step::kMergeWithPrevious : document::Step::kNew);
  char last = '\0';
  if (!utf8.empty()) {
    last = utf8.back();
  } else if (!deleted_end.empty()) {
    last = deleted_end.back();
  }
  last_ = LastEdit{kind, change, is_space(last), is_break(last)};
  return change;
}

document::Change Editor::replace(std::size_t begin, std::size_t end, std::string_view utf8,
                                 EditKind kind) {
  if (kind == EditKind::kTyping && begin != end) {
    // Typed over a selection: the deletion is a step, and the typing one that goes on.
    if (utf8.empty()) {
      return apply(begin, end, {}, EditKind::kOther, false);
    }
    if (deletion_joins_a_break(begin, end)) {
      return apply(begin, end, utf8, kind, false);
    }
    const document::Change deletion = apply(begin, end, {}, EditKind::kOther, false);
    const document::Change typing = apply(begin, begin, utf8, kind, false);
    return followed_by(deletion, typing);
  }
  return apply(begin, end, utf8, kind, joins_last(kind, begin, end, utf8));
}

document::Change Editor::replace_with(std::size_t begin, std::size_t end,
                                      const document::Document& source, std::size_t from,
                                      std::size_t to) {
  last_.reset();
  return document_.replace_with(begin, end, source, from, to);
}

std::optional<document::Change> Editor::undo() {
  last_.reset();
  return document_.undo();
}

std::optional<document::Change> Editor::redo() {
  last_.reset();
  return document_.redo();
}

}  // namespace filemap::editing
