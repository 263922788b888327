// The one road by which a user's edits reach the document, for both views: what is typed or
// pasted arrives as UTF-8 and is stored in the document's encoding (a character it cannot hold
// becomes '?'), and edits are grouped into undo steps as GTK's text view groups them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "document/document.h"

namespace filemap::editing {

// What made an edit. As GTK 4.8's text view groups them: a word typed is one undo step with the
// spaces before it, a line break typed is a step alone; a run of Backspace (or Ctrl+Backspace)
// is one step; a run of Delete (or Ctrl+Delete) is one step up to where it deletes a space or a
// line break after something else. Typing over a selection is two steps, the deletion and the
// typing, which what is typed next joins; but where the selection lies between a lone CR and a
// lone LF, the deletion alone would join them into one line break and leave no place between
// them for the typing, so there the selection becomes what is typed in one step, which what is
// typed next joins as well. An edit joins only one at the place the step before left off.
enum class EditKind {
  kTyping,           // a character typed at the caret
  kDeletingBack,     // Backspace, Ctrl+Backspace
  kDeletingForward,  // Delete, Ctrl+Delete
  kOther,            // paste, cut, drop, ...: a step of its own
};

class Editor {
 public:
  explicit Editor(document::Document& document) : document_(document) {}

  // Bytes [begin, end) of the document become `utf8` encoded; begin and end are character
  // boundaries. Returns the whole change, as the document widened it to take in a CR or an LF
  // that the edit joins.
  document::Change replace(std::size_t begin, std::size_t end, std::string_view utf8,
                           EditKind kind);
  // Bytes [begin, end) become source's [from, to), whose pieces the document takes as they are
  // (a paste, a step of its own); source has the document's encoding.
  document::Change replace_with(std::size_t begin, std::size_t end,
                                const document::Document& source, std::size_t from, std::size_t to);
  std::optional<document::Change> undo();
  std::optional<document::Change> redo();
  // The next edit starts a step of its own (the caret moved, the text was set, ...).
  void end_group() { last_.reset(); }

 private:
  struct LastEdit {
    EditKind kind;
    document::Change change;
    // Of the text typed or deleted: whether its last character is a space, a line break.
    bool ended_in_space;
    bool ended_in_break;
  };
  // Whether deleting [begin, end) would join a CR before it and an LF after it.
  [[nodiscard]] bool deletion_joins_a_break(std::size_t begin, std::size_t end) const;
  [[nodiscard]] bool joins_last(EditKind kind, std::size_t begin, std::size_t end,
                                std::string_view utf8) const;
  document::Change apply(std::size_t begin, std::size_t end, std::string_view utf8, EditKind kind,
                         bool joins);

  document::Document& document_;
  std::optional<LastEdit> last_;
};

}  // namespace filemap::editing
