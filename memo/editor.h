// The one road by which a user's edits reach the document, for both views: what is typed or
// pasted arrives as UTF-8 and is stored in the document's encoding (a character it cannot hold
// becomes '?'), and edits are grouped into undo steps as GTK's text view groups them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "document/document.h"

namespace filemap::memo {

// What made an edit; typing and deleting character by character join the step before.
enum class EditKind {
  kTyping,           // a character typed at the caret
  kDeletingBack,     // Backspace
  kDeletingForward,  // Delete
  kOther,            // paste, cut, drop, Enter over a selection, ...: a step of its own
};

class Editor {
 public:
  explicit Editor(document::Document& document) : document_(document) {}

  // Bytes [begin, end) of the document become `utf8` encoded; begin and end are character
  // boundaries.
  document::Change replace(std::size_t begin, std::size_t end, std::string_view utf8,
                           EditKind kind);
  std::optional<document::Change> undo();
  std::optional<document::Change> redo();
  // The next edit starts a step of its own (the caret moved, the text was set, ...).
  void end_group() { last_.reset(); }

 private:
  struct LastEdit {
    EditKind kind;
    document::Change change;
    bool ended_in_space;
  };
  [[nodiscard]] bool joins_last(EditKind kind, std::size_t begin, std::size_t end,
                                std::string_view utf8) const;

  document::Document& document_;
  std::optional<LastEdit> last_;
};

}  // namespace filemap::memo
