#include "mapping/view_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "mapping/fault_guard.h"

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
    if (ends_at_zero) {
      return;
    }
  }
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
  copy_text(view, limit, sink, fault_at);
  return fault_at;
}

}  // namespace filemap
