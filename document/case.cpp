// Case conversion without a copy: the conversion becomes the casing of the pieces from the one
// holding the first byte it changes to the one holding the last, each read through it from then
// on. Nodes are made for those pieces alone; no byte is copied or written. The first and the last
// byte that change are found by reading pieces from either end until one changes, which in a
// real text is the first piece read; a piece whose casing the conversion keeps cannot change and
// is not read at all.
#include <cstring>
#include <memory>
#include <optional>

#include "document/detail/state.h"

namespace filemap::document {

namespace {

using detail::Casing;
using detail::Node;
using detail::Piece;

// Where two texts of one length first differ, and how many bytes they share at the end; they do
// differ. Blocks are compared with memcmp, which is fast; only one block is searched bytewise.
std::size_t first_difference(std::string_view a, std::string_view b) {
  constexpr std::size_t kStep = 64;
  std::size_t at = 0;
  while (at + kStep <= a.size() && std::memcmp(a.data() + at, b.data() + at, kStep) == 0) {
    at += kStep;
  }
  while (a[at] == b[at]) {
    ++at;
  }
  return at;
}

std::size_t last_difference_from_end(std::string_view a, std::string_view b) {
  constexpr std::size_t kStep = 64;
  std::size_t kept = 0;
  while (kept + kStep <= a.size() && std::memcmp(a.data() + a.size() - kept - kStep,
                                                 b.data() + b.size() - kept - kStep, kStep) == 0) {
    kept += kStep;
  }
  while (a[a.size() - 1 - kept] == b[b.size() - 1 - kept]) {
    ++kept;
  }
  return kept;
}

// Bytes [begin, end) of a piece are what the conversion changes.
struct Changed {
  std::size_t begin = 0;
  std::size_t end = 0;
};

class PieceReader {
 public:
  PieceReader(bool upper, text::Encoding encoding) : upper_(upper), encoding_(encoding) {}

  // What the conversion changes in the piece: nullopt when nothing.
  std::optional<Changed> changed_in(const Piece& piece) {
    const Casing next = detail::then(piece.casing, upper_);
    if (next == piece.casing) {
      return std::nullopt;
    }
    const std::string_view now = read(piece, piece.casing, now_);
    const std::string_view after = read(piece, next, after_);
    if (now == after) {
      return std::nullopt;
    }
    return Changed{first_difference(now, after), now.size() - last_difference_from_end(now, after)};
  }

 private:
  // The piece's text through `casing`, in `room` unless it is the stored bytes.
  std::string_view read(const Piece& piece, Casing casing, std::unique_ptr<char[]>& room) const {
    if (casing == Casing::kStored) {
      return piece.view();
    }
    if (!room) {
      room = std::make_unique_for_overwrite<char[]>(detail::kMaxPiece);
    }
    detail::read_through(casing, piece.view(), room.get(), encoding_);
    return {room.get(), piece.counts.bytes};
  }

  bool upper_;
  text::Encoding encoding_;
  std::unique_ptr<char[]> now_;
  std::unique_ptr<char[]> after_;
};

// Visits the pieces in text order, or backwards, each with where it starts, until `visit` returns
// true; whether it did.
template <typename Visit>
bool walk(const Node* node, std::size_t offset, bool backwards, Visit& visit) {
  if (node == nullptr) {
    return false;
  }
  const std::size_t start = offset + detail::sum_of(node->left).bytes;
  const std::size_t stop = start + node->piece.counts.bytes;
  if (backwards) {
    return walk(node->right.get(), stop, backwards, visit) || visit(node->piece, start) ||
           walk(node->left.get(), offset, backwards, visit);
  }
  return walk(node->left.get(), offset, backwards, visit) || visit(node->piece, start) ||
         walk(node->right.get(), stop, backwards, visit);
}

}  // namespace

std::optional<Change> Document::convert_case(bool upper) {
  State& state = *state_;
  PieceReader reader(upper, state.encoding);
  // The pieces [first_piece, last_piece_end) take the conversion; bytes [begin, end) change.
  std::size_t first_piece = 0;
  std::size_t begin = 0;
  auto first = [&](const Piece& piece, std::size_t start) {
    const std::optional<Changed> changed = reader.changed_in(piece);
    if (changed) {
      first_piece = start;
      begin = start + changed->begin;
    }
    return changed.has_value();
  };
  if (!walk(state.root.get(), 0, false, first)) {
    return std::nullopt;
  }
  std::size_t last_piece_end = 0;
  std::size_t end = 0;
  auto last = [&](const Piece& piece, std::size_t start) {
    const std::optional<Changed> changed = reader.changed_in(piece);
    if (changed) {
      last_piece_end = start + piece.counts.bytes;
      end = start + changed->end;
    }
    return changed.has_value();
  };
  (void)walk(state.root.get(), 0, true, last);

  detail::Counts cased;
  detail::Tree after = detail::map_pieces(state.root, first_piece, last_piece_end,
                                          [&](const Piece& piece, Piece& to) {
                                            const Casing next = detail::then(piece.casing, upper);
                                            if (next == piece.casing) {
                                              return false;
                                            }
                                            to = piece;
                                            to.casing = next;
                                            cased += piece.counts;
                                            return true;
                                          });
  // A kUtf8 piece holds a byte above 0x7F where it has fewer characters than bytes. Telling so
  // of windows-1251 bytes would read them all; the answer matters only to a kUtf8 text, which is
  // never a windows-1251 one again, so any conversion of one counts as beyond ASCII.
  const bool beyond_ascii =
      state.encoding == text::Encoding::kUtf8 ? cased.chars < cased.bytes : true;
  state.record(std::move(after), begin, detail::sum_of(state.root).bytes - end, Step::kNew);
  state.edited_beyond_ascii = state.edited_beyond_ascii || beyond_ascii;
  return Change{begin, end - begin, end - begin};
}

std::optional<Change> Document::to_upper() {
  return convert_case(true);
}

std::optional<Change> Document::to_lower() {
  return convert_case(false);
}

}  // namespace filemap::document
