// Case conversion over the store: each piece is converted while it is copied straight into new
// storage, one pass over the text, long texts by several threads at once; a piece that does not
// change gives its room back and stays as it is. The old pieces stay with the history. The pieces
// in sight are converted first and shown; the rest are converted off the document's thread into
// a tree of their own, which becomes the text in one step.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

#include "document/case_conversion.h"
#include "document/detail/state.h"
#include "memory/run_in_parallel.h"

namespace filemap::document {

namespace {

using detail::Chunk;
using detail::Piece;

// Converted bytes go into chunks of this size, or less when less text remains.
constexpr std::size_t kConvertedChunk = std::size_t{16} << 20;

class ConvertedBytes {
 public:
  // Room for `size` bytes, `remaining` being what the whole conversion may still need.
  char* take(std::size_t size, std::size_t remaining) {
    if (!chunk_ || chunk_->capacity() - used_ < size) {
      // Taken by the thread that fills it, so its pages are faulted in by the threads at once.
      chunk_ = std::make_shared<Chunk>(std::max(size, std::min(kConvertedChunk, remaining)));
      used_ = 0;
    }
    char* const at = chunk_->data() + used_;
    used_ += size;
    return at;
  }
  // The room last taken, not needed after all.
  void give_back(std::size_t size) { used_ -= size; }
  [[nodiscard]] const std::shared_ptr<Chunk>& chunk() const { return chunk_; }

 private:
  std::shared_ptr<Chunk> chunk_;
  std::size_t used_ = 0;
};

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

// The pieces holding bytes of [begin, end) (begin < end) in text order, `offset` being where the
// subtree starts; `first_start` becomes where the first of them starts.
void collect_pieces(const detail::Node* node, std::size_t offset, std::size_t begin,
                    std::size_t end, std::vector<const Piece*>& out, std::size_t& first_start) {
  while (node != nullptr && offset < end) {
    const std::size_t start = offset + detail::sum_of(node->left).bytes;
    if (begin < start) {
      collect_pieces(node->left.get(), offset, begin, end, out, first_start);
    }
    const std::size_t stop = start + node->piece.counts.bytes;
    if (begin < stop && start < end) {
      if (out.empty()) {
        first_start = start;
      }
      out.push_back(&node->piece);
    }
    offset = stop;
    node = node->right.get();
  }
}

// What one piece became: nullopt when no letter in it changed.
using Converted = std::optional<Piece>;

// Converts into `out` the pieces `pending` names (by their index here); false when `stop` became
// true first.
bool convert_run(std::span<const Piece* const> pieces, std::span<Converted> out,
                 const std::function<bool(std::size_t)>& pending, bool upper,
                 text::Encoding encoding, const std::atomic<bool>& stop) {
  std::size_t remaining = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    remaining += pending(i) ? pieces[i]->counts.bytes : 0;
  }
  ConvertedBytes converted_bytes;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pending(i)) {
      continue;
    }
    if (stop.load(std::memory_order_relaxed)) {
      return false;
    }
    const std::string_view old_bytes = pieces[i]->view();
    char* const to = converted_bytes.take(old_bytes.size(), remaining);
    remaining -= old_bytes.size();
    const bool changed = upper ? text::to_upper_copy(old_bytes, to, encoding)
                               : text::to_lower_copy(old_bytes, to, encoding);
    if (!changed) {
      converted_bytes.give_back(old_bytes.size());
      continue;
    }
    // Letters change into letters of the same length, so the counts stay.
    out[i] = Piece{converted_bytes.chunk(), to, pieces[i]->counts};
  }
  return true;
}

// The pieces that differ, from the first byte changed to the last: nullopt when none does.
// `first_start` is where pieces[0] starts in the text.
std::optional<Change> changed_range(std::span<const Piece* const> pieces,
                                    std::span<const Converted> converted, std::size_t first_start) {
  const auto is_changed = [](const Converted& piece) { return piece.has_value(); };
  const auto first = std::find_if(converted.begin(), converted.end(), is_changed);
  if (first == converted.end()) {
    return std::nullopt;
  }
  const auto last = std::find_if(converted.rbegin(), converted.rend(), is_changed);
  const auto first_index = static_cast<std::size_t>(first - converted.begin());
  const auto last_index = static_cast<std::size_t>(converted.rend() - last) - 1;
  std::size_t offset = first_start;
  for (std::size_t i = 0; i < first_index; ++i) {
    offset += pieces[i]->counts.bytes;
  }
  const std::size_t begin =
      offset + first_difference((*first)->view(), pieces[first_index]->view());
  for (std::size_t i = first_index; i < last_index; ++i) {
    offset += pieces[i]->counts.bytes;
  }
  const std::string_view last_old = pieces[last_index]->view();
  const std::size_t end =
      offset + last_old.size() - last_difference_from_end((*last)->view(), last_old);
  return Change{begin, end - begin, end - begin};
}

// The tree with the pieces holding bytes of [begin, end) replaced by what they became, in order.
detail::Tree with_converted(const detail::Tree& tree, std::size_t begin, std::size_t end,
                            std::span<const Converted> converted) {
  std::size_t next = 0;
  return detail::map_pieces(tree, begin, end, [&](const Piece&, Piece& to) {
    const Converted& piece = converted[next++];
    if (piece) {
      to = *piece;
    }
    return piece.has_value();
  });
}

// Whether a converted piece holds a byte beyond ASCII.
bool any_beyond_ascii(const std::vector<Converted>& converted, text::Encoding encoding) {
  return std::any_of(converted.begin(), converted.end(), [encoding](const Converted& piece) {
    return piece && detail::beyond_ascii(*piece, encoding);
  });
}

}  // namespace

struct CaseConversion::Work {
  Work(Document::State& document_state, bool to_upper)
      : state(document_state),
        upper(to_upper),
        encoding(document_state.encoding),
        before(document_state.root),
        size(detail::sum_of(document_state.root).bytes) {}

  Document::State& state;  // touched only on the document's thread
  bool upper;
  text::Encoding encoding;
  detail::Tree before;  // the text before the constructor
  std::size_t size;
  // The pieces the constructor converted: they start at byte shown_begin of `before`.
  std::vector<Converted> shown_pieces;
  std::size_t shown_begin = 0;
  std::optional<Change> shown;
  // What run made: the whole text converted (when anything changed) and how it differs.
  bool ran = false;
  bool beyond_ascii = false;  // of what run converted
  detail::Tree after;
  std::optional<Change> change;
  bool open = true;  // neither finished nor abandoned
};

CaseConversion::CaseConversion(Document& document, bool upper, std::size_t begin, std::size_t end) {
  Document::State& state = *document.state_;
  auto work = std::make_unique<Work>(state, upper);
  end = std::min(end, work->size);
  begin = std::min(begin, end);
  std::vector<const Piece*> pieces;
  if (begin < end) {
    collect_pieces(state.root.get(), 0, begin, end, pieces, work->shown_begin);
  }
  work->shown_pieces.resize(pieces.size());
  const std::atomic<bool> never{false};
  (void)convert_run(
      pieces, work->shown_pieces, [](std::size_t) { return true; }, upper, state.encoding, never);
  work->shown = changed_range(pieces, work->shown_pieces, work->shown_begin);
  if (work->shown) {
    std::size_t held = 0;
    for (const Piece* piece : pieces) {
      held += piece->counts.bytes;
    }
    state.root =
        with_converted(state.root, work->shown_begin, work->shown_begin + held, work->shown_pieces);
    state.edited_beyond_ascii =
        state.edited_beyond_ascii || any_beyond_ascii(work->shown_pieces, state.encoding);
  }
  work_ = std::move(work);
}

CaseConversion::~CaseConversion() {
  abandon();
}

std::optional<Change> CaseConversion::shown() const {
  return work_->shown;
}

bool CaseConversion::run(const std::atomic<bool>& stop) {
  Work& work = *work_;
  const text::Encoding encoding = work.encoding;
  std::vector<const Piece*> pieces;
  std::size_t first_start = 0;
  collect_pieces(work.before.get(), 0, 0, work.size, pieces, first_start);

  // The constructor's pieces are taken as they are.
  std::vector<Converted> converted(pieces.size());
  std::size_t shown_first = 0;
  for (std::size_t offset = 0; offset < work.shown_begin; ++shown_first) {
    offset += pieces[shown_first]->counts.bytes;
  }
  const std::size_t shown_last = shown_first + work.shown_pieces.size();
  std::copy(work.shown_pieces.begin(), work.shown_pieces.end(),
            converted.begin() + static_cast<std::ptrdiff_t>(shown_first));

  // Run k takes the pieces that start in the k-th count-th of the bytes.
  const std::size_t count = memory::jobs_for(work.size);
  std::vector<std::size_t> firsts(count + 1, pieces.size());
  firsts[0] = 0;
  std::size_t offset = 0;
  std::size_t next_run = 1;
  for (std::size_t i = 0; i < pieces.size() && next_run < count; ++i) {
    while (next_run < count && offset >= next_run * (work.size / count)) {
      firsts[next_run++] = i;
    }
    offset += pieces[i]->counts.bytes;
  }
  std::vector<std::exception_ptr> errors(count);
  std::vector<char> finished(count, 0);
  const auto convert = [&](std::size_t k) noexcept {
    try {
      const std::size_t first = firsts[k];
      const std::size_t last = std::max(first, firsts[k + 1]);
      const auto pending = [&](std::size_t i) {
        return first + i < shown_first || first + i >= shown_last;
      };
      finished[k] = convert_run(std::span(pieces).subspan(first, last - first),
                                std::span(converted).subspan(first, last - first), pending,
                                work.upper, encoding, stop)
                        ? 1
                        : 0;
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  memory::run_in_parallel(count, convert);
  for (const std::exception_ptr& error : errors) {
    if (error) {
      std::rethrow_exception(error);
    }
  }
  if (stop.load() || std::find(finished.begin(), finished.end(), 0) != finished.end()) {
    return false;
  }
  std::optional<Change> change = changed_range(pieces, converted, 0);
  if (change) {
    work.after = with_converted(work.before, 0, work.size, converted);
    work.beyond_ascii = any_beyond_ascii(converted, encoding);
  }
  work.change = change;
  work.ran = true;
  return true;
}

std::optional<Change> CaseConversion::finish() {
  Work& work = *work_;
  if (!work.ran || !work.open) {
    throw std::logic_error("case conversion: finish without a run that converted the text");
  }
  work.open = false;
  work.state.root = work.before;
  if (work.change) {
    const Change& change = *work.change;
    work.state.record(std::move(work.after), change.begin,
                      work.size - change.begin - change.removed, Step::kNew);
    work.state.edited_beyond_ascii = work.state.edited_beyond_ascii || work.beyond_ascii;
  }
  return work.change;
}

void CaseConversion::abandon() {
  Work& work = *work_;
  if (work.open) {
    work.open = false;
    work.state.root = work.before;
  }
}

namespace {

// The whole text at once: the two steps with nothing in sight, both on the document's thread.
std::optional<Change> convert_whole(Document& document, bool upper) {
  CaseConversion conversion(document, upper, 0, 0);
  const std::atomic<bool> never{false};
  (void)conversion.run(never);
  return conversion.finish();
}

}  // namespace

std::optional<Change> Document::to_upper() {
  return convert_whole(*this, true);
}

std::optional<Change> Document::to_lower() {
  return convert_whole(*this, false);
}

}  // namespace filemap::document
