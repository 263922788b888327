#include "mapping/view_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "mapping/fault_guard.h"
#include "memory/run_in_parallel.h"

namespace filemap {
namespace {

// The view is walked in pieces small enough that the zero search leaves a piece in the cache
// for its copy, and that after a fault only the piece it hit is read again.
constexpr std::size_t kPiece = std::size_t{256} << 10;

std::size_t page_size() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Every byte before a faulting page is still backed.
std::size_t offset_of_page(const char* view, const char* fault) {
  return static_cast<std::size_t>(fault - view) & ~(page_size() - 1);
}

// The guarded range ends at a page boundary so that a fault in the last, partly used page
// counts too; a fault there always lowers the end, so the retries terminate.
std::size_t round_up_to_page(std::size_t length) {
  return (length + page_size() - 1) & ~(page_size() - 1);
}

void note_fault(std::optional<std::size_t>& fault_at, std::size_t offset) {
  fault_at = std::min(fault_at.value_or(offset), offset);
}

// The view's pages wholly inside [begin, end), copied already, are let go so that the process
// holds one copy of the file rather than two; the page cache keeps them, and a later read of the
// view finds them there.
void drop_pages(const char* view, std::size_t begin, std::size_t end) {
  const std::size_t first = round_up_to_page(begin);
  const std::size_t last = end & ~(page_size() - 1);
  if (first < last) {
    (void)madvise(const_cast<char*>(view) + first, last - first, MADV_DONTNEED);  // only advice
  }
}

// The view's pages of [begin, end) are entered at once, far cheaper than a fault for each few.
// Only advice: a page the file no longer backs is left to fault in the guarded copy.
void map_pages(const char* view, std::size_t begin, std::size_t end) {
  const std::size_t first = begin & ~(page_size() - 1);
  const std::size_t last = round_up_to_page(end);
  (void)madvise(const_cast<char*>(view) + first, last - first, MADV_POPULATE_READ);
}

// Pages are let go a few megabytes at a time: each call costs every other thread of the process
// a flush of its address cache.
constexpr std::size_t kDropEvery = std::size_t{16} << 20;

// The text's length among the view's first `limit` bytes, found without copying.
std::size_t text_length_within(const char* view, std::size_t limit,
                               std::optional<std::size_t>& fault_at) {
  volatile std::size_t end = limit;
  volatile std::size_t scanned = 0;
  auto scan = [&]() noexcept {
    while (scanned < end) {
      const std::size_t length = std::min(kPiece, end - scanned);
      if (const void* zero = std::memchr(view + scanned, 0, length)) {
        end = static_cast<std::size_t>(static_cast<const char*>(zero) - view);
        return;
      }
      scanned = scanned + length;
    }
  };
  while (const char* fault = read_guarded(view, round_up_to_page(end), scan)) {
    end = offset_of_page(view, fault);
    note_fault(fault_at, end);
    scanned = std::min(std::size_t{scanned}, std::size_t{end});
  }
  return end;
}

// Copies the text among the view's first `limit` bytes into the sink. Only the zero search and
// the copy of one piece into the sink's block run guarded; the sink is asked for room and told
// what was written outside the guard, so that a fault never leaves its code half done. A fault
// ends the text at the faulting page: the piece is copied again up to there. The last page reads
// as zeros past a new end, where the zero search stops.
void copy_text(const char* view, std::size_t limit, TextSink& sink,
               std::optional<std::size_t>& fault_at) {
  std::size_t copied = 0;
  std::size_t dropped = 0;
  std::size_t end = limit;
  while (copied < end) {
    const std::span<char> block = sink.next_block(std::min(kPiece, end - copied));
    const std::size_t offset = copied;
    std::size_t length = std::min(block.size(), end - offset);
    bool ends_at_zero = false;
    auto copy = [&]() noexcept {
      if (const void* zero = std::memchr(view + offset, 0, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - (view + offset));
        ends_at_zero = true;
      }
      std::memcpy(block.data(), view + offset, length);
    };
    if (const char* fault = read_guarded(view, round_up_to_page(end), copy)) {
      end = std::min(end, offset_of_page(view, fault));
      note_fault(fault_at, end);
      continue;
    }
    sink.commit(length);
    copied += length;
    if (copied - dropped >= kDropEvery || ends_at_zero || copied == end) {
      drop_pages(view, dropped, copied);
      dropped = copied;
    }
    if (ends_at_zero) {
      return;
    }
  }
}

// A run of the parallel copy: its bytes are [begin, end) of the view, unless a zero byte or a
// fault ends the text inside it.
struct Run {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool ends_text = false;
  std::optional<std::size_t> fault_at;
  std::exception_ptr error;
};

// One thread's run, copied as copy_text copies: piece by piece under the guard, the sink told
// outside it. A run that starts past where another has already ended the text stops early, since
// its bytes are not text.
void copy_run(const char* view, char* room, std::size_t index, Run& run,
              std::atomic<std::size_t>& text_end, TextSink& sink) {
  std::size_t copied = run.begin;
  std::size_t dropped = run.begin;
  std::size_t mapped = run.begin;
  while (copied < run.end && copied < text_end.load(std::memory_order_relaxed)) {
    if (copied == mapped) {
      mapped = std::min(run.end, copied + kDropEvery);
      map_pages(view, copied, mapped);
    }
    const std::size_t offset = copied;
    std::size_t length = std::min(kPiece, run.end - offset);
    bool ends_at_zero = false;
    auto copy = [&]() noexcept {
      if (const void* zero = std::memchr(view + offset, 0, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - (view + offset));
        ends_at_zero = true;
      }
      std::memcpy(room + offset, view + offset, length);
    };
    if (const char* fault = read_guarded(view, round_up_to_page(run.end), copy)) {
      run.end = std::min(run.end, offset_of_page(view, fault));
      run.ends_text = true;
      note_fault(run.fault_at, run.end);
      continue;
    }
    copied += length;
    if (ends_at_zero) {
      run.end = copied;
      run.ends_text = true;
    }
    sink.run_filled(index, copied);
    if (copied - dropped >= kDropEvery || copied == run.end) {
      drop_pages(view, dropped, copied);
      dropped = copied;
    }
  }
  if (run.ends_text) {
    std::size_t seen = text_end.load(std::memory_order_relaxed);
    while (run.end < seen && !text_end.compare_exchange_weak(seen, run.end)) {
    }
  }
}

// The text among the view's first `limit` bytes copied into the sink's room by several threads,
// each a contiguous run; the text is the runs up to the first that a zero byte or a fault ended.
void copy_text_in_runs(const char* view, std::size_t limit, std::span<char> room, TextSink& sink,
                       std::optional<std::size_t>& fault_at) {
  const std::size_t count = memory::jobs_for(limit);
  std::vector<std::size_t> starts(count);
  std::vector<Run> runs(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Runs start at whole pieces, so that each piece, and a fault's page, lies in one run.
    starts[i] = i * (limit / count) / kPiece * kPiece;
  }
  for (std::size_t i = 0; i < count; ++i) {
    runs[i].begin = starts[i];
    runs[i].end = i + 1 < count ? starts[i + 1] : limit;
  }
  sink.begin_runs(starts);
  std::atomic<std::size_t> text_end{limit};
  const auto copy = [&](std::size_t i) noexcept {
    try {
      copy_run(view, room.data(), i, runs[i], text_end, sink);
    } catch (...) {
      runs[i].error = std::current_exception();
    }
  };
  memory::run_in_parallel(count, copy);
  std::size_t kept = 0;
  while (kept < count) {
    const Run& run = runs[kept++];
    if (run.error) {
      std::rethrow_exception(run.error);
    }
    if (run.fault_at) {
      note_fault(fault_at, *run.fault_at);
    }
    if (run.ends_text) {
      break;
    }
  }
  sink.join_runs(kept);
}

}  // namespace

std::optional<std::size_t> read_view_text(const char* view, std::size_t limit,
                                          std::size_t max_text_length, TextSink& sink) {
  std::optional<std::size_t> fault_at;
  if (limit > max_text_length) {
    limit = text_length_within(view, max_text_length + 1, fault_at);
    if (limit > max_text_length) {
      throw std::bad_alloc();
    }
  } else if (limit > kPiece) {
    // A file may stop at a zero byte long before its length (a sparse image): room is taken
    // for the whole length only when the text goes on past its first piece.
    const std::size_t first = text_length_within(view, kPiece, fault_at);
    limit = first < kPiece ? first : limit;
  }
  sink.expect(limit);
  const std::span<char> room = sink.whole_room();
  if (limit > 0 && room.size() >= limit) {
    copy_text_in_runs(view, limit, room, sink, fault_at);
  } else {
    copy_text(view, limit, sink, fault_at);
  }
  return fault_at;
}

}  // namespace filemap
