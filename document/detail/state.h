// What a Document holds: the tree of its current text, the storage for what is typed, and the
// history as whole earlier trees (which share all but the edited paths with the current one).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "document/detail/piece.h"
#include "document/detail/tree.h"
#include "document/document.h"

namespace filemap::document {

namespace detail {

// Append-only storage for inserted bytes, in chunks that are never written twice.
class TypedBytes {
 public:
  // Copies the bytes (whole characters) in and returns their pieces.
  [[nodiscard]] std::vector<Piece> append(std::string_view bytes, text::Encoding encoding);

 private:
  std::shared_ptr<Chunk> chunk_;
  std::size_t used_ = 0;
};

// One undo step: the texts before and after it, how many bytes at either end it left alone, and
// the memory it holds (bytes, as step_cost in document.cpp estimates it).
struct HistoryStep {
  Tree before;
  Tree after;
  std::size_t prefix = 0;
  std::size_t suffix = 0;
  std::size_t cost = 0;
};

}  // namespace detail

struct Document::State {
  explicit State(text::Encoding text_encoding) : encoding(text_encoding) {}

  // A new step unless the caller asks to merge and the previous step is the one just done. Makes
  // `after` the text; nothing changes when it throws. Then the oldest steps go while the kept
  // ones cost more than history_limit; the step done last always stays.
  void record(detail::Tree after, std::size_t prefix, std::size_t suffix, Step step);
  void drop_oldest_past_limit();

  text::Encoding encoding;
  detail::Tree root;
  detail::Priorities priorities;
  detail::TypedBytes typed;
  std::vector<detail::HistoryStep> history;
  std::size_t done = 0;          // history[0, done) can be undone, the rest redone
  std::size_t history_cost = 0;  // the sum of history's costs
  std::size_t history_limit = Document::default_history_limit();
  bool edited_beyond_ascii = false;
};

}  // namespace filemap::document
