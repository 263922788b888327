// The text read out piece by piece: stored pieces as runs of the store's own memory, pieces under
// a case conversion converted on the way. A long stretch of converted pieces (a save or a copy of
// a converted text) is converted in batches by several threads, each batch while the caller takes
// the one before it, so that a save of a converted text writes at about the speed of one that
// converts nothing.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "document/detail/state.h"
#include "memory/run_in_parallel.h"

namespace filemap::document {

namespace {

using detail::Piece;

// A stretch of converted pieces this long or longer goes in batches of at most kBatch bytes, two
// of them in memory at once and both small enough to stay in cache between their conversion and
// their take; a shorter one a piece at a time on the caller's thread.
constexpr std::size_t kLongStretch = std::size_t{1} << 20;
constexpr std::size_t kBatch = std::size_t{4} << 20;

// Bytes [from, to) of a piece.
struct Part {
  const Piece* piece;
  std::size_t from;
  std::size_t to;
};

std::size_t size_of(std::span<const Part> parts) {
  std::size_t size = 0;
  for (const Part& part : parts) {
    size += part.to - part.from;
  }
  return size;
}

// Runs of whole parts of at most kBatch bytes (or one part), each with where it goes in its room.
struct Batch {
  std::span<const Part> parts;
  std::vector<std::size_t> offsets;
  std::size_t size = 0;
};

std::vector<Batch> batches_of(std::span<const Part> parts) {
  std::vector<Batch> batches;
  for (std::size_t first = 0; first < parts.size();) {
    Batch batch;
    std::size_t last = first;
    while (last < parts.size() &&
           (last == first || batch.size + (parts[last].to - parts[last].from) <= kBatch)) {
      batch.offsets.push_back(batch.size);
      batch.size += parts[last].to - parts[last].from;
      ++last;
    }
    batch.parts = parts.subspan(first, last - first);
    batches.push_back(std::move(batch));
    first = last;
  }
  return batches;
}

// Step b: the helpers convert batch b into room b % 2, taking its parts one by one, while the
// caller's thread takes batch b - 1 from the other room and then helps; all meet at the barrier
// before the next step. Helpers that cannot be had leave their share to the others, the caller
// included, so a shortage of threads only slows the reading.
class BatchedReading {
 public:
  BatchedReading(std::span<const Part> parts, text::Encoding encoding)
      : batches_(batches_of(parts)), size_(size_of(parts)), encoding_(encoding) {
    const std::size_t room = std::min(kBatch, size_);
    for (std::unique_ptr<char[]>& r : rooms_) {
      r = std::make_unique_for_overwrite<char[]>(room);
    }
  }

  void run(const std::function<void(std::string_view)>& take) {
    const std::size_t wanted = memory::jobs_for(size_);
    std::barrier<> meet(static_cast<std::ptrdiff_t>(wanted) + 1);
    std::vector<std::jthread> helpers;
    try {
      helpers.reserve(wanted);
      while (helpers.size() < wanted) {
        helpers.emplace_back([this, &meet] { help(meet); });
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    for (std::size_t missing = helpers.size(); missing < wanted; ++missing) {
      meet.arrive_and_drop();
    }
    std::exception_ptr error;
    for (std::size_t b = 0;; ++b) {
      if (b > 0) {
        try {
          take({rooms_[(b - 1) % 2].get(), batches_[b - 1].size});
        } catch (...) {
          error = std::current_exception();
        }
      }
      if (b + 1 < batches_.size()) {
        next_[(b + 1) % 2].store(0, std::memory_order_relaxed);
      }
      if (!error) {
        convert_share(b);
      }
      const bool last = error || b == batches_.size();
      stops_after_[b % 2] = last;
      meet.arrive_and_wait();
      if (last) {
        break;
      }
    }
    helpers.clear();
    if (error) {
      std::rethrow_exception(error);
    }
  }

 private:
  void help(std::barrier<>& meet) {
    for (std::size_t b = 0;; ++b) {
      convert_share(b);
      meet.arrive_and_wait();
      if (stops_after_[b % 2]) {
        return;
      }
    }
  }

  // Converts parts of batch b until none is left to take; nothing past the last batch.
  void convert_share(std::size_t b) {
    if (b >= batches_.size()) {
      return;
    }
    const Batch& batch = batches_[b];
    std::atomic<std::size_t>& next = next_[b % 2];
    for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < batch.parts.size();
         i = next.fetch_add(1, std::memory_order_relaxed)) {
      const Part& part = batch.parts[i];
      detail::read_part(*part.piece, part.from, part.to, rooms_[b % 2].get() + batch.offsets[i],
                        encoding_);
    }
  }

  std::vector<Batch> batches_;
  std::size_t size_;
  text::Encoding encoding_;
  std::unique_ptr<char[]> rooms_[2];
  std::atomic<std::size_t> next_[2] = {0, 0};
  // Whether step b is the last, written by the caller's thread before step b's barrier and read
  // by the helpers after it; the slot is written again only after the next barrier, which no
  // helper reaches before it has read it.
  bool stops_after_[2] = {false, false};
};

}  // namespace

void Document::for_each_piece(std::size_t begin, std::size_t end,
                              const std::function<void(std::string_view)>& take) const {
  if (begin > end || end > size_bytes()) {
    throw std::out_of_range("document: range past the end of the text");
  }
  const text::Encoding encoding = state_->encoding;
  std::vector<Part> parts;
  detail::for_each_part(state_->root, begin, end,
                        [&parts](const Piece& piece, std::size_t from, std::size_t to) {
                          parts.push_back({&piece, from, to});
                        });
  // Pieces that lie one after another in storage, as a loaded file's do, go out as one run, so
  // that a save of an unedited text is a few large writes.
  std::string_view run;
  const auto flush = [&] {
    if (!run.empty()) {
      take(run);
    }
    run = {};
  };
  std::unique_ptr<char[]> room;  // for a short stretch of converted pieces, one at a time
  for (std::size_t i = 0; i < parts.size();) {
    const Part& part = parts[i];
    if (part.piece->casing == detail::Casing::kStored) {
      const std::string_view bytes = part.piece->view().substr(part.from, part.to - part.from);
      if (!run.empty() && run.data() + run.size() == bytes.data()) {
        run = {run.data(), run.size() + bytes.size()};
      } else {
        flush();
        run = bytes;
      }
      ++i;
      continue;
    }
    flush();
    std::size_t stretch_end = i;
    while (stretch_end < parts.size() &&
           parts[stretch_end].piece->casing != detail::Casing::kStored) {
      ++stretch_end;
    }
    const std::span<const Part> stretch = std::span(parts).subspan(i, stretch_end - i);
    if (size_of(stretch) >= kLongStretch) {
      BatchedReading(stretch, encoding).run(take);
    } else {
      if (!room) {
        room = std::make_unique_for_overwrite<char[]>(detail::kMaxPiece);
      }
      for (const Part& converted : stretch) {
        detail::read_part(*converted.piece, converted.from, converted.to, room.get(), encoding);
        take({room.get(), converted.to - converted.from});
      }
    }
    i = stretch_end;
  }
  flush();
}

}  // namespace filemap::document
