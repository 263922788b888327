// Another document's range put in place of a range of this one, sharing its pieces: no byte is
// copied or counted again but the CR and LF that come to meet at either end, which go into a
// piece of their own, as an edit's do.
#include <stdexcept>
#include <utility>
#include <vector>

#include "document/detail/state.h"

namespace filemap::document {

namespace {

using detail::Measure;
using detail::Piece;
using detail::Tree;

char byte_at(const Tree& tree, std::size_t position) {
  const detail::Found found = detail::find(tree, position, Measure::kBytes);
  return found.piece->data[position - found.before.bytes];
}

void collect_pieces(const Tree& tree, std::vector<Piece>& out) {
  if (!tree) {
    return;
  }
  collect_pieces(tree->left, out);
  out.push_back(tree->piece);
  collect_pieces(tree->right, out);
}

}  // namespace

Change Document::replace_with(std::size_t begin, std::size_t end, const Document& source,
                              std::size_t from, std::size_t to, Step step) {
  State& state = *state_;
  const State& other = *source.state_;
  const std::size_t size = size_bytes();
  if (begin > end || end > size || from > to || to > source.size_bytes()) {
    throw std::out_of_range("document: range past the end of the text");
  }
  if (other.encoding != state.encoding) {
    throw std::invalid_argument("document: a text of another encoding is not spliced in");
  }
  if (!is_char_boundary(begin) || !is_char_boundary(end) || !source.is_char_boundary(from) ||
      !source.is_char_boundary(to)) {
    throw std::invalid_argument("document: an edit must start and end between characters");
  }
  if (from == to) {
    return erase(begin, end, step);
  }

  Tree middle =
      detail::split(detail::split(other.root, to, other.encoding).first, from, other.encoding)
          .second;
  // A CR and an LF that come to meet make one break and must share a piece.
  const bool joins_front =
      begin > 0 && byte_at(state.root, begin - 1) == '\r' && byte_at(middle, 0) == '\n';
  const bool joins_back =
      end < size && byte_at(state.root, end) == '\n' && byte_at(middle, to - from - 1) == '\r';
  std::vector<Piece> pieces;
  if (joins_front) {
    pieces = state.typed.append("\r\n", state.encoding);
    middle = detail::split(middle, 1, state.encoding).second;
    --begin;
  }
  if (joins_back) {
    middle = detail::split(middle, detail::sum_of(middle).bytes - 1, state.encoding).first;
    ++end;
  }
  // Built anew from the shared pieces, with this document's priorities.
  collect_pieces(middle, pieces);
  if (joins_back) {
    std::vector<Piece> pair = state.typed.append("\r\n", state.encoding);
    pieces.insert(pieces.end(), pair.begin(), pair.end());
  }
  const detail::Counts inserted = detail::sum_of(middle);
  // A UTF-8 text counts fewer characters than bytes exactly when a byte is above 0x7F; in a
  // windows-1251 text, which is never read as another encoding, it is taken to be there.
  const bool beyond_ascii =
      state.encoding == text::Encoding::kUtf8 ? inserted.chars != inserted.bytes : true;

  auto [before, rest] = detail::split(state.root, begin, state.encoding);
  Tree after = detail::split(rest, end - begin, state.encoding).second;
  Tree root = detail::concatenate(
      detail::concatenate(before, detail::build(std::move(pieces), state.priorities)), after);
  state.record(std::move(root), begin, size - end, step);
  state.edited_beyond_ascii = state.edited_beyond_ascii || beyond_ascii;
  return {begin, end - begin, detail::sum_of(state.root).bytes - begin - (size - end)};
}

}  // namespace filemap::document
