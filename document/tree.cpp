/*
 * Keeps a text as an immutable tree of pieces: in-order position gives the text order, priorities
 * keep a parent no lower than its children, and each node carries the summed counts of its
 * subtree. An edit cuts trees apart at a byte and joins them again, while a list of pieces is
 * built into a tree in one pass. Nodes are not altered once made, so a change makes new nodes
 * along its path and shares the other subtrees with the old tree. Lookups descend by the sums, and
 * range walks skip subtrees outside the range.
 */
#include "document/detail/tree.h"

#include <algorithm>
#include <memory>

namespace filemap::document::detail {

namespace {

std::size_t measure_of(const Counts& counts, Measure measure) {
  switch (measure) {
    case Measure::kBytes:
      return counts.bytes;
    case Measure::kChars:
      return counts.chars;
    case Measure::kBreaks:
      break;
  }
  return counts.breaks;
}

Tree with_children(const Node& node, Tree left, Tree right) {
  return make_node(node.piece, std::move(left), std::move(right), node.priority);
}

// Recurses to the left and loops to the right; offset is where the node's subtree begins in the
// text. The range handed to take is relative to the piece: for pieces of 10 and 20 bytes, [5, 15)
// gives (5, 10) and then (0, 5).
void visit(const Node* node, std::size_t offset, std::size_t begin, std::size_t end,
           const std::function<void(const Piece&, std::size_t, std::size_t)>& take) {
  while (node != nullptr && offset < end) {
    const std::size_t left_bytes = sum_of(node->left).bytes;
    const std::size_t start = offset + left_bytes;
    if (begin < start) {
      visit(node->left.get(), offset, begin, end, take);
    }
    const std::size_t stop = start + node->piece.counts.bytes;
    if (begin < stop && start < end) {
      take(node->piece, std::max(begin, start) - start, std::min(end, stop) - start);
    }
    if (end <= stop) {
      return;
    }
    node = node->right.get();
    offset = stop;
  }
}

Tree map_range(const Tree& tree, std::size_t offset, std::size_t begin, std::size_t end,
               const std::function<bool(const Piece&, Piece&)>& convert) {
  if (!tree || begin >= end || offset >= end || offset + tree->sum.bytes <= begin) {
    return tree;
  }
  const std::size_t start = offset + sum_of(tree->left).bytes;
  const std::size_t stop = start + tree->piece.counts.bytes;
  Tree left = map_range(tree->left, offset, begin, end, convert);
  Piece converted;
  // A piece that the range only touches is still converted whole, so a caller that wants exact
  // ends must have split there first.
  const bool changed = begin < stop && start < end && convert(tree->piece, converted);
  // The offset comes from the old piece, so a conversion that changes the length does not shift
  // the range for what follows.
  Tree right = map_range(tree->right, stop, begin, end, convert);
  // Returning the same pointer lets the parent's comparison succeed too, so an unchanged subtree
  // is not copied.
  if (!changed && left == tree->left && right == tree->right) {
    return tree;
  }
  return make_node(changed ? converted : tree->piece, std::move(left), std::move(right),
                   tree->priority);
}

}  // namespace

std::uint64_t Priorities::next() {
  // splitmix64
  ++given_;
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

Tree make_node(Piece piece, Tree left, Tree right, std::uint64_t priority) {
  // Summed before the next statement moves the piece and both children away.
  const Counts sum = sum_of(left) + piece.counts + sum_of(right);
  return std::make_shared<const Node>(
      Node{std::move(piece), std::move(left), std::move(right), priority, sum});
}

std::pair<Tree, Tree> split(const Tree& tree, std::size_t byte, text::Encoding encoding) {
  if (!tree) {
    return {};
  }
  const Node& node = *tree;
  const std::size_t left_bytes = sum_of(node.left).bytes;
  const std::size_t piece_bytes = node.piece.counts.bytes;
  // A cut right before this piece goes left as well, where the subtree comes back whole and no
  // piece is divided.
  if (byte <= left_bytes) {
    if (byte == 0) {
      return {nullptr, tree};
    }
    auto [before, after] = split(node.left, byte, encoding);
    return {std::move(before), with_children(node, std::move(after), node.right)};
  }
  if (byte >= left_bytes + piece_bytes) {
    if (byte == node.sum.bytes) {
      return {tree, nullptr};
    }
    auto [before, after] = split(node.right, byte - left_bytes - piece_bytes, encoding);
    return {with_children(node, node.left, std::move(before)), std::move(after)};
  }
  // Inside this piece: each half keeps the node's priority, which stays above its one child.
  const std::size_t cut = byte - left_bytes;
  // Only the head is counted; the tail is the difference. For "a\r\nb" cut at 2, the head has no
  // break and the tail has the one, at its LF.
  const Counts head = count_prefix(node.piece, cut, encoding);
  Piece first{node.piece.chunk, node.piece.data, head, node.piece.casing};
  Piece second{node.piece.chunk, node.piece.data + cut, node.piece.counts - head,
               node.piece.casing};
  return {make_node(std::move(first), node.left, nullptr, node.priority),
          make_node(std::move(second), nullptr, node.right, node.priority)};
}

// All of left precedes all of right. The root of higher priority stays on top, and the other tree
// sinks into its inner side.
Tree concatenate(const Tree& left, const Tree& right) {
  if (!left) {
    return right;
  }
  if (!right) {
    return left;
  }
  if (left->priority >= right->priority) {
    return with_children(*left, left->left, concatenate(left->right, right));
  }
  return with_children(*right, concatenate(left, right->left), right->right);
}

// A Cartesian tree over the pieces in order: each node's sums are known once it leaves the
// stack, since by then both its subtrees are final.
Tree build(std::vector<Piece> pieces, Priorities& priorities) {
  struct Pending {
    Piece piece;
    std::uint64_t priority;
    Tree left;
  };
  // The right edge of the tree so far, priorities not rising towards the top; each entry still
  // lacks its right child.
  std::vector<Pending> stack;
  stack.reserve(64);
  Tree finished;  // the subtree just completed, right child of whatever is under it
  const auto close_top = [&] {
    Pending& top = stack.back();
    finished =
        make_node(std::move(top.piece), std::move(top.left), std::move(finished), top.priority);
    stack.pop_back();
  };
  for (Piece& piece : pieces) {
    const std::uint64_t priority = priorities.next();
    finished = nullptr;
    // With priorities 5, 3, 8, the 8 closes 3, then 5 with 3 as its right child, and takes 5 as
    // its left child.
    while (!stack.empty() && stack.back().priority < priority) {
      close_top();
    }
    stack.push_back({std::move(piece), priority, std::move(finished)});
    finished = nullptr;
  }
  while (!stack.empty()) {
    close_top();
  }
  return finished;
}

Found find(const Tree& tree, std::size_t index, Measure measure) {
  Found found;
  const Node* node = tree.get();
  // Bytes and chars count from 0, breaks from 1.
  const std::size_t slack = measure == Measure::kBreaks ? 1 : 0;
  while (node != nullptr) {
    const Counts left = sum_of(node->left);
    const std::size_t left_units = measure_of(left, measure);
    // With three breaks on the left, break 3 is still there, but byte 3 after three bytes is not.
    if (index < left_units + slack) {
      node = node->left.get();
      continue;
    }
    found.before += left;
    index -= left_units;
    const std::size_t own = measure_of(node->piece.counts, measure);
    if (index < own + slack) {
      found.piece = &node->piece;
      return found;
    }
    found.before += node->piece.counts;
    index -= own;
    node = node->right.get();
  }
  return found;
}

// The pointer refers into the tree and lasts only as long as its node.
const Piece* last_piece(const Tree& tree) {
  const Node* node = tree.get();
  if (node == nullptr) {
    return nullptr;
  }
  while (node->right) {
    node = node->right.get();
  }
  return &node->piece;
}

void for_each_part(const Tree& tree, std::size_t begin, std::size_t end,
                   const std::function<void(const Piece&, std::size_t, std::size_t)>& take) {
  if (begin < end) {
    visit(tree.get(), 0, begin, end, take);
  }
}

Tree map_pieces(const Tree& tree, std::size_t begin, std::size_t end,
                const std::function<bool(const Piece&, Piece&)>& convert) {
  return map_range(tree, 0, begin, end, convert);
}

}  // namespace filemap::document::detail
