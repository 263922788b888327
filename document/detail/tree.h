// A persistent treap of pieces in text order: nodes never change once made, so an edit copies
// only the path it walks and every earlier text stays whole for the history at no further cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "document/detail/piece.h"

namespace filemap::document::detail {

struct Node;
using Tree = std::shared_ptr<const Node>;

struct Node {
  Piece piece;
  Tree left;
  Tree right;
  std::uint64_t priority = 0;  // above both children's
  Counts sum;                  // of the whole subtree
};

// Fixed-seed priorities: the same edits give the same shapes, run after run.
class Priorities {
 public:
  std::uint64_t next();
  // Every priority either has given so far is behind this one afterwards: two documents start
  // from the same seed, and one made of both must not give the same priorities again.
  void continue_past(const Priorities& other) {
    if (other.given_ > given_) {
      *this = other;
    }
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
  std::uint64_t given_ = 0;
};

[[nodiscard]] inline Counts sum_of(const Tree& tree) {
  return tree ? tree->sum : Counts{};
}

[[nodiscard]] Tree make_node(Piece piece, Tree left, Tree right, std::uint64_t priority);

// At a byte offset on a character boundary: bytes before it, bytes from it on.
[[nodiscard]] std::pair<Tree, Tree> split(const Tree& tree, std::size_t byte,
                                          text::Encoding encoding);
[[nodiscard]] Tree concatenate(const Tree& left, const Tree& right);
[[nodiscard]] Tree build(std::vector<Piece> pieces, Priorities& priorities);

// The piece holding a position, with everything before it counted.
struct Found {
  const Piece* piece = nullptr;
  Counts before;
};
enum class Measure { kBytes, kChars, kBreaks };
// By bytes or chars: the piece holding unit `index` (< the tree's total). By breaks: the piece
// holding break `index` (1-based, at most the total).
[[nodiscard]] Found find(const Tree& tree, std::size_t index, Measure measure);

[[nodiscard]] const Piece* last_piece(const Tree& tree);

// The pieces holding bytes of [begin, end) in text order, each with the bytes [from, to) of it
// that lie in the range.
void for_each_part(const Tree& tree, std::size_t begin, std::size_t end,
                   const std::function<void(const Piece&, std::size_t from, std::size_t to)>& take);

// The tree with each piece holding bytes of [begin, end) replaced by convert's result, called in
// text order; convert returns false to keep a piece, and subtrees where nothing changed are the
// old ones. Subtrees outside the range are not walked.
[[nodiscard]] Tree map_pieces(const Tree& tree, std::size_t begin, std::size_t end,
                              const std::function<bool(const Piece&, Piece&)>& convert);

}  // namespace filemap::document::detail
