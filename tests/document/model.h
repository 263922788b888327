// A plain string with whole-text history, the document's yardstick: the tests and the fuzz target
// drive both with the same operations and compare everything a view can read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"
#include "text/codec.h"
#include "text/detail/byte_forms.h"

namespace filemap::document::testing {

using text::Encoding;

inline bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

inline bool is_boundary(std::string_view s, std::size_t at, Encoding encoding) {
  if (at == 0 || at == s.size()) {
    return true;
  }
  if (at > s.size() || (s[at - 1] == '\r' && s[at] == '\n')) {
    return false;
  }
  return encoding != Encoding::kUtf8 || !is_continuation(s[at]);
}

class Model {
 public:
  explicit Model(std::string text) : states_{std::move(text)} {}

  [[nodiscard]] const std::string& text() const { return states_[at_]; }
  // Whether an edit brought a byte above 0x7F that was not there before: the document must say
  // so too (it may say so of more, as it tells by piece).
  [[nodiscard]] bool brought_beyond_ascii() const { return brought_beyond_ascii_; }
  // The document's history has a limit and the model's has none: a model that follows a
  // document forgets, after each edit (made on the document first), the oldest states the
  // document no longer reaches, and what it keeps must be what the document undoes to.
  void follow(const Document& document) { followed_ = &document; }
  void edit(std::string next, Step step) {
    brought_beyond_ascii_ = brought_beyond_ascii_ || brings_beyond_ascii(text(), next);
    if (step == Step::kMergeWithPrevious && at_ > 0 && at_ + 1 == states_.size()) {
      states_[at_] = std::move(next);
    } else {
      states_.resize(at_ + 1);
      states_.push_back(std::move(next));
      ++at_;
    }
    if (followed_ != nullptr && followed_->undo_steps() < at_) {
      const std::size_t forgotten = at_ - followed_->undo_steps();
      states_.erase(states_.begin(), states_.begin() + static_cast<std::ptrdiff_t>(forgotten));
      at_ -= forgotten;
    }
  }
  [[nodiscard]] bool can_undo() const { return at_ > 0; }
  [[nodiscard]] bool can_redo() const { return at_ + 1 < states_.size(); }
  bool undo() { return can_undo() ? (--at_, true) : false; }
  bool redo() { return can_redo() ? (++at_, true) : false; }
  void clear_history() {
    states_ = {text()};
    at_ = 0;
  }
  // The rest of the text, at the end of it and of every text in the history.
  void append(std::string_view rest) {
    for (std::string& state : states_) {
      state += rest;
    }
  }

 private:
  // What differs between the two, with what they share at either end left out: what was put in
  // (an insertion's bytes, a case conversion's changed bytes) holds a byte above 0x7F.
  static bool brings_beyond_ascii(std::string_view before, std::string_view after) {
    const auto beyond = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; };
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) {
      ++head;
    }
    std::size_t tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
      ++tail;
    }
    if (before.size() != after.size()) {
      return std::any_of(after.begin() + static_cast<std::ptrdiff_t>(head),
                         after.end() - static_cast<std::ptrdiff_t>(tail), beyond);
    }
    for (std::size_t i = head; i < after.size() - tail; ++i) {
      if (after[i] != before[i] && beyond(after[i])) {
        return true;
      }
    }
    return false;
  }

  std::vector<std::string> states_;
  std::size_t at_ = 0;
  bool brought_beyond_ascii_ = false;
  const Document* followed_ = nullptr;
};

// What differs between the document and the model, or an empty string when nothing does. Probes
// around every piece's ends and at a spread of positions (every position of a short text).
inline std::string mismatch(const Document& document, std::string_view model) {
  const Encoding encoding = document.encoding();
  if (document.text(0, document.size_bytes()) != model) {
    return "bytes differ";
  }
  // chars[i], breaks[i]: characters starting, and breaks complete, before byte i.
  std::vector<std::size_t> chars(model.size() + 1, 0);
  std::vector<std::size_t> breaks(model.size() + 1, 0);
  std::vector<std::size_t> char_starts;
  std::vector<std::size_t> line_starts{0};
  for (std::size_t i = 0; i < model.size(); ++i) {
    const bool starts = encoding == Encoding::kWindows1251 || !is_continuation(model[i]);
    if (starts) {
      char_starts.push_back(i);
    }
    chars[i + 1] = chars[i] + (starts ? 1 : 0);
    const bool ends_line =
        model[i] == '\n' || (model[i] == '\r' && (i + 1 == model.size() || model[i + 1] != '\n'));
    breaks[i + 1] = breaks[i] + (ends_line ? 1 : 0);
    if (ends_line) {
      line_starts.push_back(i + 1);
    }
  }
  char_starts.push_back(model.size());
  if (document.size_chars() != chars.back()) {
    return "character count";
  }
  if (document.line_count() != line_starts.size()) {
    return "line count";
  }
  std::vector<std::size_t> probes;
  // Pieces are cut near every 64 KiB of a loaded text, and where edits were.
  for (std::size_t cut = std::size_t{64} << 10; cut <= model.size() + 1;
       cut += std::size_t{64} << 10) {
    for (std::size_t at = cut - 4; at <= std::min(cut + 4, model.size()); ++at) {
      probes.push_back(at);
    }
  }
  const std::size_t step = std::max<std::size_t>(1, model.size() / 64);
  for (std::size_t at = 0; at <= model.size(); at += step) {
    probes.push_back(at);
  }
  probes.push_back(model.size());
  for (const std::size_t at : probes) {
    if (document.is_char_boundary(at) != is_boundary(model, at, encoding)) {
      return "is_char_boundary at " + std::to_string(at);
    }
    if (document.char_of_byte(at) != chars[at]) {
      return "char_of_byte at " + std::to_string(at);
    }
    if (document.line_of_byte(at) != breaks[at]) {
      return "line_of_byte at " + std::to_string(at);
    }
    if (document.byte_of_char(chars[at]) != char_starts[chars[at]]) {
      return "byte_of_char of character " + std::to_string(chars[at]);
    }
    if (document.byte_of_line_start(breaks[at]) != line_starts[breaks[at]]) {
      return "byte_of_line_start of line " + std::to_string(breaks[at]);
    }
  }
  return {};
}

// Whether `change` describes how `before` became `after`: they agree outside it.
inline bool covers(const Change& change, std::string_view before, std::string_view after) {
  if (change.begin + change.removed > before.size() ||
      change.begin + change.inserted > after.size() ||
      before.size() - change.removed != after.size() - change.inserted) {
    return false;
  }
  const std::size_t tail = before.size() - change.begin - change.removed;
  return before.substr(0, change.begin) == after.substr(0, change.begin) &&
         before.substr(before.size() - tail) == after.substr(after.size() - tail);
}

// The first boundary of the model at or after `at`.
inline std::size_t boundary_from(std::string_view s, std::size_t at, Encoding encoding) {
  at = std::min(at, s.size());
  while (!is_boundary(s, at, encoding)) {
    ++at;
  }
  return at;
}

// The rest of the text appended to both, read by a Loader that decides its encoding as map and
// read's does; returns what went wrong, or an empty string. A windows-1251 rest of a UTF-8 text
// that an edit brought bytes above 0x7F into is refused, and nothing changes.
inline std::string append_rest(Document& document, Model& model, std::string_view bytes) {
  if (model.brought_beyond_ascii() && !document.edited_beyond_ascii()) {
    return "an edit brought a byte above 0x7F and the document does not know it";
  }
  Loader loader(bytes.size());
  loader.append(bytes);
  Document rest = loader.finish();
  const Encoding rest_encoding = text::is_utf8(bytes) ? Encoding::kUtf8 : Encoding::kWindows1251;
  if (rest.encoding() != rest_encoding) {
    return "the rest's encoding";
  }
  const Encoding encoding = document.encoding();
  const bool refused = encoding == Encoding::kUtf8 && rest_encoding == Encoding::kWindows1251 &&
                       document.edited_beyond_ascii();
  const bool could_undo = document.can_undo();
  const bool could_redo = document.can_redo();
  try {
    document.append(std::move(rest));
    if (refused) {
      return "a windows-1251 rest of a UTF-8 text edited beyond ASCII was taken";
    }
    model.append(bytes);
  } catch (const std::invalid_argument&) {
    if (!refused) {
      return "a rest was refused";
    }
  }
  const Encoding expected = refused                                   ? encoding
                            : rest_encoding == Encoding::kWindows1251 ? Encoding::kWindows1251
                                                                      : encoding;
  if (document.encoding() != expected) {
    return "the encoding after an append";
  }
  if (document.can_undo() != could_undo || document.can_redo() != could_redo) {
    return "an append changed what can be undone or redone";
  }
  return mismatch(document, model.text());
}

enum class Operation { kInsert, kErase, kReplace, kUndo, kRedo, kUpper, kLower, kClearHistory };

// Applies one operation to both; returns what went wrong, or an empty string. Positions are
// moved to the next boundary; the bytes must suit the encoding.
inline std::string apply(Document& document, Model& model, Operation operation, std::size_t a,
                         std::size_t b, std::string_view bytes, Step step) {
  const std::string before = model.text();
  const Encoding encoding = document.encoding();
  std::size_t begin = boundary_from(before, std::min(a, b), encoding);
  std::size_t end = boundary_from(before, std::max(a, b), encoding);
  std::optional<Change> change;
  switch (operation) {
    case Operation::kInsert:
      end = begin;
      [[fallthrough]];
    case Operation::kErase:
      if (operation == Operation::kErase) {
        bytes = {};
      }
      [[fallthrough]];
    case Operation::kReplace:
      change = document.replace(begin, end, bytes, step);
      if (begin != end || !bytes.empty()) {
        std::string next = before;
        next.replace(begin, end - begin, bytes);
        model.edit(std::move(next), step);
      }
      break;
    case Operation::kUndo:
      change = document.undo();
      if (change.has_value() != model.undo()) {
        return "undo available";
      }
      break;
    case Operation::kRedo:
      change = document.redo();
      if (change.has_value() != model.redo()) {
        return "redo available";
      }
      break;
    case Operation::kUpper:
    case Operation::kLower: {
      std::string next = before;
      operation == Operation::kUpper ? text::to_upper(next, encoding)
                                     : text::to_lower(next, encoding);
      change = operation == Operation::kUpper ? document.to_upper() : document.to_lower();
      if (change.has_value() != (next != before)) {
        return "case conversion tells whether it changed the text";
      }
      if (change) {
        model.edit(std::move(next), Step::kNew);
      }
      break;
    }
    case Operation::kClearHistory:
      document.clear_history();
      model.clear_history();
      break;
  }
  if (document.can_undo() != model.can_undo() || document.can_redo() != model.can_redo()) {
    return "can_undo or can_redo";
  }
  if (change && !covers(*change, before, model.text())) {
    return "the change reported does not cover what changed";
  }
  return mismatch(document, model.text());
}

}  // namespace filemap::document::testing
