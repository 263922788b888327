// The Editor's undo grouping stated over a plain string, as editor.h states it: the yardstick of
// the Editor's tests and of the fuzz target. Each edit goes into a document::testing::Model as a
// step of its own or merged with the one before.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "editing/editor.h"
#include "tests/document/model.h"
#include "text/codec.h"

namespace filemap::editing::testing {

class EditorModel {
 public:
  EditorModel(document::testing::Model& model, text::Encoding encoding)
      : model_(model), encoding_(encoding) {}

  [[nodiscard]] const std::string& text() const { return model_.text(); }

  // Bytes [begin, end) (boundaries of the text) become `utf8` as the document stores it.
  void replace(std::size_t begin, std::size_t end, std::string_view utf8, EditKind kind) {
    const std::string& before = text();
    const std::string stored =
        encoding_ == text::Encoding::kUtf8
            ? text::filter_insertion(utf8, encoding_)
            : text::encode(text::filter_insertion(utf8, encoding_), encoding_);
    const char ended = !utf8.empty() ? utf8.back() : (begin < end ? before[end - 1] : '\0');
    if (kind == EditKind::kTyping && begin != end) {
      const bool seam =
          begin > 0 && end < before.size() && before[begin - 1] == '\r' && before[end] == '\n';
      if (utf8.empty() || seam) {
        remember(utf8.empty() ? EditKind::kOther : kind, begin, end, stored, ended);
        edit(begin, end, stored, false);
      } else {
        edit(begin, end, {}, false);
        remember(kind, begin, begin, stored, ended);
        edit(begin, begin, stored, false);
      }
      return;
    }
    const bool joins = last_ && last_->kind == kind && joins_last(begin, end, utf8, kind);
    remember(kind, begin, end, stored, ended);
    edit(begin, end, stored, joins);
  }

  void end_group() { last_.reset(); }
  bool undo() {
    end_group();
    return model_.undo();
  }
  bool redo() {
    end_group();
    return model_.redo();
  }

 private:
  struct Last {
    EditKind kind;
    std::size_t begin;     // as the document reports it
    std::size_t left_off;  // the end of what it put in, likewise
    bool ended_in_space;
    bool ended_in_break;
  };

  static bool is_space(char c) { return c == ' ' || c == '\t'; }
  static bool is_break(char c) { return c == '\r' || c == '\n'; }
  static bool one_character(std::string_view utf8) {
    return !utf8.empty() &&
           std::all_of(utf8.begin() + 1, utf8.end(), &document::testing::is_continuation);
  }

  [[nodiscard]] bool joins_last(std::size_t begin, std::size_t end, std::string_view utf8,
                                EditKind kind) const {
    switch (kind) {
      case EditKind::kTyping:
        // A word goes on, with the spaces before it; a line break is a step alone.
        return begin == end && begin == last_->left_off && one_character(utf8) &&
               !is_break(utf8.front()) && !last_->ended_in_break &&
               (!is_space(utf8.front()) || last_->ended_in_space);
      case EditKind::kDeletingBack:
        return utf8.empty() && end == last_->begin;
      case EditKind::kDeletingForward: {
        if (!utf8.empty() || begin != last_->begin || begin == end) {
          return false;
        }
        const char first = text()[begin];
        return !(is_space(first) || is_break(first)) || last_->ended_in_space ||
               last_->ended_in_break;
      }
      case EditKind::kOther:
        break;
    }
    return false;
  }

  // What the edit of [begin, end) to `stored` leaves for the next one to go on from. The
  // document widens an edit that joins a CR before it or an LF after it to take that byte in.
  void remember(EditKind kind, std::size_t begin, std::size_t end, std::string_view stored,
                char ended) {
    const std::string& now = text();
    const bool cr_before = begin > 0 && now[begin - 1] == '\r';
    const bool lf_after = end < now.size() && now[end] == '\n';
    const bool joins_front = cr_before && (stored.empty() ? lf_after : stored.front() == '\n');
    const bool joins_back = lf_after && (stored.empty() ? cr_before : stored.back() == '\r');
    last_ = Last{kind, begin - (joins_front ? 1 : 0), begin + stored.size() + (joins_back ? 1 : 0),
                 is_space(ended), is_break(ended)};
  }

  // As the document takes it: an edit that changes nothing is no step.
  void edit(std::size_t begin, std::size_t end, std::string_view bytes, bool joins) {
    if (begin == end && bytes.empty()) {
      return;
    }
    std::string next = text();
    next.replace(begin, end - begin, bytes);
    model_.edit(std::move(next), joins ? document::Step::kMergeWithPrevious : document::Step::kNew);
  }

  document::testing::Model& model_;
  text::Encoding encoding_;
  std::optional<Last> last_;
};

}  // namespace filemap::editing::testing
