#include "document/document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "document/detail/state.h"
#include "memory/available_memory.h"

namespace filemap::document {

namespace {

using detail::Found;
using detail::Measure;
using detail::Piece;
using detail::Tree;

void check_range(std::size_t begin, std::size_t end, std::size_t size) {
  // With begin <= end established, callers can take end - begin without unsigned wrap-around. An
  // empty range at the very end is accepted.
  if (begin > end || end > size) {
    throw std::out_of_range("document: range past the end of the text");
  }
}

void check_position(std::size_t position, std::size_t size) {
  if (position > size) {
    throw std::out_of_range("document: position past the end of the text");
  }
}

std::size_t bytes_of(const Tree& tree) {
  return detail::sum_of(tree).bytes;
}

// What the text holds before a byte position: its characters and its line breaks.
detail::Counts counts_before(const Tree& root, std::size_t byte, text::Encoding encoding) {
  const detail::Counts total = detail::sum_of(root);
  check_position(byte, total.bytes);
  // The end of the text lies in no piece, and find needs an index below the total, so it is
  // answered from the root's sum. This also covers the empty tree.
  if (byte == total.bytes) {
    return total;
  }
  const Found found = detail::find(root, byte, Measure::kBytes);
  return found.before + detail::count_prefix(*found.piece, byte - found.before.bytes, encoding);
}

// A node as the allocator holds it: the node, make_shared's counts and vtable beside it, malloc's
// header, rounded up to its 16 bytes.
constexpr std::size_t kNodeCost = (sizeof(detail::Node) + 16 + 8 + 15) / 16 * 16;

// The nodes on the way from the root to the piece holding `byte` (< the tree's bytes).
template <typename Take>
void walk_path(const Tree& tree, std::size_t byte, Take take) {
  const detail::Node* node = tree.get();
  while (node != nullptr) {
    take(node);
    const std::size_t left = detail::sum_of(node->left).bytes;
    if (byte < left) {
      node = node->left.get();
      continue;
    }
    byte -= left;
    if (byte < node->piece.counts.bytes) {
      return;
    }
    byte -= node->piece.counts.bytes;
    node = node->right.get();
  }
}

// The pieces holding bytes of [begin, end) in text order, `offset` being where the subtree
// starts; their bytes are not read.
template <typename Take>
void for_each_piece_in(const detail::Node* node, std::size_t offset, std::size_t begin,
                       std::size_t end, const Take& take) {
  while (node != nullptr && offset < end) {
    const std::size_t start = offset + detail::sum_of(node->left).bytes;
    if (begin < start) {
      for_each_piece_in(node->left.get(), offset, begin, end, take);
    }
    const std::size_t stop = start + node->piece.counts.bytes;
    if (begin < stop && start < end) {
      take(node->piece);
    }
    offset = stop;
    node = node->right.get();
  }
}

// What a step that made `after` of the text before it holds beyond that text, without walking
// what it left alone: its entry in the history, the pieces over its changed stretch of `after`
// with the bytes of those whose storage is new (typed; a conversion keeps it), and the nodes on the
// ways from the root to either end of the stretch, which the edit's splits and joins made anew (the
// nodes a split made and the join did not keep are gone by now). Measured on 100,000 scattered
// one-character steps in 1 GiB, the estimate is within a few percent of the anonymous memory they
// take.
std::size_t step_cost(const Tree& after, std::size_t prefix, std::size_t suffix) {
  const std::size_t size = bytes_of(after);
  std::size_t pieces = 0;
  std::size_t bytes = 0;
  // A converted piece's storage is the one it had before: only its node is new.
  for_each_piece_in(after.get(), 0, prefix, size - suffix, [&](const detail::Piece& piece) {
    ++pieces;
    bytes += piece.casing == detail::Casing::kStored ? piece.counts.bytes : 0;
  });
  // The two ways share their start: what the second walks of the first is counted once.
  constexpr std::size_t kShared = 128;
  std::array<const detail::Node*, kShared> first{};
  std::size_t first_length = 0;
  std::size_t path_nodes = 0;
  if (prefix > 0) {
    walk_path(after, prefix - 1, [&](const detail::Node* node) {
      if (first_length < kShared) {
        first[first_length++] = node;
      }
      ++path_nodes;
    });
  }
  if (suffix > 0) {
    std::size_t depth = 0;
    walk_path(after, size - suffix, [&](const detail::Node* node) {
      const bool shared = depth < first_length && first[depth] == node;
      path_nodes += shared ? 0 : 1;
      ++depth;
    });
  }
  return sizeof(detail::HistoryStep) + (pieces + path_nodes) * kNodeCost + bytes;
}

}  // namespace

void Document::State::record(Tree after, std::size_t prefix, std::size_t suffix, Step step) {
  if (step == Step::kMergeWithPrevious && done > 0 && done == history.size()) {
    // The texts between are gone: the step costs what its whole change keeps now.
    detail::HistoryStep& last = history.back();
    last.after = after;
    last.prefix = std::min(last.prefix, prefix);
    last.suffix = std::min(last.suffix, suffix);
    history_cost -= last.cost;
    last.cost = step_cost(last.after, last.prefix, last.suffix);
    history_cost += last.cost;
  } else {
    if (history.capacity() == done) {
      history.reserve(2 * done + 8);
    }
    for (auto redone = history.begin() + static_cast<std::ptrdiff_t>(done); redone != history.end();
         ++redone) {
      history_cost -= redone->cost;
    }
    history.erase(history.begin() + static_cast<std::ptrdiff_t>(done), history.end());
    const std::size_t cost = step_cost(after, prefix, suffix);
    history.push_back({root, after, prefix, suffix, cost});
    history_cost += cost;
    ++done;
  }
  root = std::move(after);
  drop_oldest_past_limit();
}

// Down to seven eighths of the limit at once, so that the steps behind are moved up once in many
// steps rather than on each. The step done last stays; a lowered limit takes redo steps too, the
// farthest first, once no older step is left.
void Document::State::drop_oldest_past_limit() {
  if (history_cost <= history_limit) {
    return;
  }
  const std::size_t target = history_limit - history_limit / 8;
  std::size_t dropped = 0;
  while (dropped + 1 < done && history_cost > target) {
    history_cost -= history[dropped].cost;
    ++dropped;
  }
  history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(dropped));
  done -= dropped;
  while (history.size() > std::max<std::size_t>(done, 1) && history_cost > target) {
    history_cost -= history.back().cost;
    history.pop_back();
  }
}

Document::Document(text::Encoding encoding) : state_(std::make_unique<State>(encoding)) {}
Document::Document(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is a complete type, as the unique_ptr needs. A moved-from document has
// no state left and can only be assigned to or destroyed.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::from_bytes(text::Encoding encoding, std::string_view bytes) {
  Loader loader(encoding, bytes.size());
  loader.append(bytes);
  return loader.finish();
}

Document Document::snapshot() const {
  auto state = std::make_unique<State>(state_->encoding);
  // The two documents share nodes, which is fine because nodes never change. The typed storage is
  // not shared, since both would append at the same place in one chunk; the snapshot starts with
  // its own, and with no history.
  state->root = state_->root;
  state->priorities = state_->priorities;
  state->edited_beyond_ascii = state_->edited_beyond_ascii;
  return Document(std::move(state));
}

text::Encoding Document::encoding() const {
  return state_->encoding;
}

std::size_t Document::size_bytes() const {
  return bytes_of(state_->root);
}

std::size_t Document::size_chars() const {
  return detail::sum_of(state_->root).chars;
}

std::size_t Document::line_count() const {
  // An empty text has one line, and a text ending in a break has an empty last line.
  return detail::sum_of(state_->root).breaks + 1;
}

std::size_t Document::byte_of_char(std::size_t char_offset) const {
  const detail::Counts total = detail::sum_of(state_->root);
  check_position(char_offset, total.chars);
  if (char_offset == total.chars) {
    return total.bytes;
  }
  const Found found = detail::find(state_->root, char_offset, Measure::kChars);
  return found.before.bytes +
         detail::byte_of_char_in(*found.piece, char_offset - found.before.chars, state_->encoding);
}

std::size_t Document::char_of_byte(std::size_t byte) const {
  return counts_before(state_->root, byte, state_->encoding).chars;
}

std::size_t Document::line_of_byte(std::size_t byte) const {
  return counts_before(state_->root, byte, state_->encoding).breaks;
}

std::size_t Document::byte_of_line_start(std::size_t line) const {
  if (line >= line_count()) {
    throw std::out_of_range("document: line past the end of the text");
  }
  if (line == 0) {
    return 0;
  }
  const Found found = detail::find(state_->root, line, Measure::kBreaks);
  return found.before.bytes + detail::end_of_break_in(*found.piece, line - found.before.breaks);
}

bool Document::is_char_boundary(std::size_t byte) const {
  const std::size_t size = size_bytes();
  if (byte == 0 || byte == size) {
    return true;
  }
  if (byte > size) {
    return false;
  }
  const Found found = detail::find(state_->root, byte, Measure::kBytes);
  const std::size_t offset = byte - found.before.bytes;
  // Pieces hold whole characters, so a piece's start is a boundary; starts_character accepts only
  // offsets above 0.
  return offset == 0 || detail::starts_character(found.piece->view(), offset, state_->encoding);
}

void Document::read(std::size_t begin, std::size_t end, char* out) const {
  check_range(begin, end, size_bytes());
  detail::for_each_part(state_->root, begin, end,
                        [&](const Piece& piece, std::size_t from, std::size_t to) {
                          detail::read_part(piece, from, to, out, state_->encoding);
                          out += to - from;
                        });
}

std::string Document::text(std::size_t begin, std::size_t end) const {
  check_range(begin, end, size_bytes());
  std::string out(end - begin, '\0');
  read(begin, end, out.data());
  return out;
}

Change Document::insert(std::size_t at, std::string_view bytes, Step step) {
  return replace(at, at, bytes, step);
}

Change Document::erase(std::size_t begin, std::size_t end, Step step) {
  return replace(begin, end, {}, step);
}

Change Document::replace(std::size_t begin, std::size_t end, std::string_view bytes, Step step) {
  State& state = *state_;
  const std::size_t size = size_bytes();
  check_range(begin, end, size);
  if (!is_char_boundary(begin) || !is_char_boundary(end)) {
    throw std::invalid_argument("document: an edit must start and end between characters");
  }
  if (state.encoding == text::Encoding::kUtf8 && !text::is_utf8(bytes)) {
    throw std::invalid_argument("document: inserted bytes are not UTF-8");
  }
  if (begin == end && bytes.empty()) {
    return {begin, 0, 0};
  }

  // A CR and an LF that come to meet make one break and must share a piece: the edit takes the
  // neighbour in, and the bytes are the same.
  const auto byte_at = [&](std::size_t position) {
    const Found found = detail::find(state.root, position, Measure::kBytes);
    return found.piece->data[position - found.before.bytes];
  };
  const bool cr_before = begin > 0 && byte_at(begin - 1) == '\r';
  const bool lf_after = end < size && byte_at(end) == '\n';
  const bool joins_front = cr_before && (bytes.empty() ? lf_after : bytes.front() == '\n');
  const bool joins_back = lf_after && (bytes.empty() ? cr_before : bytes.back() == '\r');
  std::string joined;
  std::string_view inserted = bytes;
  if (joins_front || joins_back) {
    joined.reserve(bytes.size() + 2);
    if (joins_front) {
      joined += '\r';
      --begin;
    }
    joined += bytes;
    if (joins_back) {
      joined += '\n';
      ++end;
    }
    inserted = joined;
  }

  auto [before, rest] = detail::split(state.root, begin, state.encoding);
  Tree after = detail::split(rest, end - begin, state.encoding).second;
  std::vector<Piece> pieces = state.typed.append(inserted, state.encoding);
  const bool beyond_ascii = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
    return detail::beyond_ascii(piece, state.encoding);
  });
  // Typing: a piece that goes on from the bytes of the one before it grows instead.
  if (pieces.size() == 1) {
    const Piece* last = detail::last_piece(before);
    if (last != nullptr && last->casing == detail::Casing::kStored &&
        last->chunk == pieces.front().chunk &&
        last->data + last->counts.bytes == pieces.front().data &&
        last->counts.bytes + pieces.front().counts.bytes <= detail::kMaxPiece) {
      Piece grown{last->chunk, last->data, last->counts + pieces.front().counts};
      before = detail::split(before, begin - last->counts.bytes, state.encoding).first;
      pieces.front() = std::move(grown);
    }
  }
  Tree root = detail::concatenate(
      detail::concatenate(before, detail::build(std::move(pieces), state.priorities)), after);
  state.record(std::move(root), begin, size - end, step);
  state.edited_beyond_ascii = state.edited_beyond_ascii || beyond_ascii;
  return {begin, end - begin, inserted.size()};
}

bool Document::edited_beyond_ascii() const {
  return state_->edited_beyond_ascii;
}

bool Document::can_undo() const {
  return state_->done > 0;
}

std::size_t Document::undo_steps() const {
  return state_->done;
}

bool Document::can_redo() const {
  return state_->done < state_->history.size();
}

std::optional<Change> Document::undo() {
  State& state = *state_;
  if (state.done == 0) {
    return std::nullopt;
  }
  const detail::HistoryStep& step = state.history[--state.done];
  state.root = step.before;
  const std::size_t kept = step.prefix + step.suffix;
  // Going back, the bytes of `after` are removed and those of `before` inserted. If 3 bytes at 2
  // in a 10-byte text became 5, then kept is 2 + 5 = 7 and the change is {2, 12 - 7 = 5, 10 - 7 =
  // 3}.
  return Change{step.prefix, bytes_of(step.after) - kept, bytes_of(step.before) - kept};
}

std::optional<Change> Document::redo() {
  State& state = *state_;
  if (state.done == state.history.size()) {
    return std::nullopt;
  }
  const detail::HistoryStep& step = state.history[state.done++];
  state.root = step.after;
  const std::size_t kept = step.prefix + step.suffix;
  return Change{step.prefix, bytes_of(step.before) - kept, bytes_of(step.after) - kept};
}

void Document::clear_history() {
  state_->history.clear();
  state_->done = 0;
  state_->history_cost = 0;
}

std::size_t Document::default_history_limit() {
  constexpr std::size_t kFloor = std::size_t{64} << 20;
  return std::max(kFloor, memory::physical_memory() / 16);
}

void Document::limit_history(std::size_t bytes) {
  state_->history_limit = bytes;
  state_->drop_oldest_past_limit();
}

}  // namespace filemap::document
