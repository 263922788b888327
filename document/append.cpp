// The rest of a text that was first shown in part: every tree the document keeps (its text and
// both sides of each undo step) gets the rest's tree joined at its end, all of them sharing the
// rest's nodes. Trees share nodes among themselves too, so each distinct tree is joined once and
// each distinct node counted again once.
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/detail/state.h"

namespace filemap::document {

namespace {

using detail::Node;
using detail::Tree;

// The same tree counted as windows-1251, a character a byte. A subtree that has as many
// characters as bytes already is kept as it is.
class ByteCounts {
 public:
  Tree operator()(const Tree& tree) {
    if (!tree || tree->sum.chars == tree->sum.bytes) {
      return tree;
    }
    if (const auto known = made_.find(tree.get()); known != made_.end()) {
      return known->second;
    }
    detail::Piece piece = tree->piece;
    piece.counts.chars = piece.counts.bytes;
    Tree left = (*this)(tree->left);
    Tree right = (*this)(tree->right);
    Tree made =
        detail::make_node(std::move(piece), std::move(left), std::move(right), tree->priority);
    made_.emplace(tree.get(), made);
    return made;
  }

 private:
  std::unordered_map<const Node*, Tree> made_;
};

bool ends_with_cr(const Tree& tree) {
  const detail::Piece* last = detail::last_piece(tree);
  return last != nullptr && last->view().back() == '\r';
}

bool starts_with_lf(const Tree& tree) {
  return tree && detail::find(tree, 0, detail::Measure::kBytes).piece->data[0] == '\n';
}

// Each tree with the rest after it. Where a tree ends in a CR and the rest starts with an LF,
// the pair is copied into a piece of its own, made once and shared by every such tree.
class Joiner {
 public:
  Joiner(Tree rest, text::Encoding encoding, detail::TypedBytes& typed,
         detail::Priorities& priorities)
      : rest_(std::move(rest)),
        rest_starts_with_lf_(starts_with_lf(rest_)),
        encoding_(encoding),
        typed_(typed),
        priorities_(priorities) {}

  [[nodiscard]] bool joins_a_break(const Tree& tree) const {
    return rest_starts_with_lf_ && ends_with_cr(tree);
  }

  Tree operator()(const Tree& tree) {
    if (!tree || !rest_) {
      return tree ? tree : rest_;
    }
    if (const auto known = joined_.find(tree.get()); known != joined_.end()) {
      return known->second;
    }
    Tree joined;
    if (joins_a_break(tree)) {
      if (!break_piece_) {
        break_piece_ = detail::build(typed_.append("\r\n", encoding_), priorities_);
        rest_after_lf_ = detail::split(rest_, 1, encoding_).second;
      }
      const Tree before_cr = detail::split(tree, tree->sum.bytes - 1, encoding_).first;
      joined = detail::concatenate(detail::concatenate(before_cr, break_piece_), rest_after_lf_);
    } else {
      joined = detail::concatenate(tree, rest_);
    }
    joined_.emplace(tree.get(), joined);
    return joined;
  }

 private:
  Tree rest_;
  bool rest_starts_with_lf_;
  text::Encoding encoding_;
  detail::TypedBytes& typed_;
  detail::Priorities& priorities_;
  Tree break_piece_;
  Tree rest_after_lf_;
  std::unordered_map<const Node*, Tree> joined_;
};

}  // namespace

void Document::append(Document rest) {
  State& state = *state_;
  State& other = *rest.state_;
  const bool windows_1251 = state.encoding == text::Encoding::kWindows1251 ||
                            other.encoding == text::Encoding::kWindows1251;
  const auto rereads = [windows_1251](const State& side) {
    return windows_1251 && side.encoding == text::Encoding::kUtf8;
  };
  if ((rereads(state) && state.edited_beyond_ascii) ||
      (rereads(other) && other.edited_beyond_ascii)) {
    throw std::invalid_argument(
        "document: what was typed as UTF-8 cannot become part of a windows-1251 text");
  }
  const text::Encoding encoding = windows_1251 ? text::Encoding::kWindows1251 : state.encoding;

  // Everything is made aside and put in place at the end, so that a failure changes nothing.
  ByteCounts byte_counts;
  const auto recounted = [&](const State& side, const Tree& tree) {
    return rereads(side) ? byte_counts(tree) : tree;
  };
  detail::Priorities priorities = state.priorities;
  priorities.continue_past(other.priorities);
  Joiner join(recounted(other, other.root), encoding, state.typed, priorities);
  const std::size_t rest_bytes = detail::sum_of(other.root).bytes;

  std::vector<detail::HistoryStep> history;
  history.reserve(state.history.capacity());
  for (const detail::HistoryStep& step : state.history) {
    const Tree before = recounted(state, step.before);
    const Tree after = recounted(state, step.after);
    const bool before_joins = join.joins_a_break(before);
    const bool after_joins = join.joins_a_break(after);
    // A change that reaches the end takes in the LF that joins a CR on either side, as an edit
    // does, so that it never ends (or starts) between the two.
    std::size_t prefix = step.prefix;
    std::size_t suffix = step.suffix + rest_bytes;
    if (step.suffix == 0 && (before_joins || after_joins)) {
      suffix = rest_bytes - 1;
    }
    if ((before_joins && step.prefix == before->sum.bytes) ||
        (after_joins && step.prefix == after->sum.bytes)) {
      --prefix;
    }
    history.push_back({join(before), join(after), prefix, suffix, step.cost});
  }
  Tree root = join(recounted(state, state.root));

  state.root = std::move(root);
  state.history = std::move(history);
  state.encoding = encoding;
  state.priorities = priorities;
  state.edited_beyond_ascii = state.edited_beyond_ascii || other.edited_beyond_ascii;
}

}  // namespace filemap::document
