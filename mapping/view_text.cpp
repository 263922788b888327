#include "mapping/view_text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "mapping/fault_guard.h"

namespace filemap {
namespace {

// The view is walked in pieces small enough that the zero search leaves a piece in the cache
// for its copy, and that after a fault only the piece it hit is read again.
constexpr std::size_t kPiece = std::size_t{256} << 10;

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// A fault means the file ends before that page; every byte before it is still backed.
std::size_t offset_of_page(const char* view, const char* fault) {
  return static_cast<std::size_t>(fault - view) & ~(page_size() - 1);
}

// The guarded range ends at a page boundary so that a fault in the last, partly used page
// counts too; a fault there always lowers the end, so the retries terminate.
std::size_t round_up_to_page(std::size_t length) {
  return (length + page_size() - 1) & ~(page_size() - 1);
}

// The text's length among the view's first `end` bytes, found without copying.
std::size_t text_length_within(const char* view, std::size_t limit) {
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
    scanned = std::min(std::size_t{scanned}, std::size_t{end});
  }
  return end;
}

// Faulting in a text of many megabytes 4 KiB page by page costs more than filling it, so its
// pages are asked to be huge where the system offers that.
void reserve_text(std::string& text, std::size_t n) {
  text.reserve(n);
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (n < 2 * kHugePage) {
    return;
  }
  const auto start = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + n) & ~(kHugePage - 1);
  // Only advice: where it is refused the pages are small, and nothing else changes.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

std::string read_view_text(const char* view, std::size_t limit, std::size_t max_text_length) {
  if (limit > max_text_length) {
    limit = text_length_within(view, max_text_length + 1);
    if (limit > max_text_length) {
      throw std::bad_alloc();
    }
  } else if (limit > kPiece) {
    // A file may stop at a zero byte long before its length (a sparse image): room is taken
    // for the whole length only when the text goes on past its first piece.
    const std::size_t first = text_length_within(view, kPiece);
    limit = first < kPiece ? first : limit;
  }

  // Volatile, as the progress of a read that a fault may leave in the middle.
  volatile std::size_t end = limit;
  std::string text;
  reserve_text(text, end);
  // A fault inside append comes before that piece is counted; the next round copies the piece
  // again, up to the faulting page. The last page reads as zeros past a new end, where the
  // zero search stops.
  auto copy = [&]() noexcept {
    while (text.size() < end) {
      const char* piece = view + text.size();
      std::size_t length = std::min(kPiece, end - text.size());
      if (const void* zero = std::memchr(piece, 0, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - piece);
        end = text.size() + length;
      }
      text.append(piece, length);
    }
  };
  while (const char* fault = read_guarded(view, round_up_to_page(end), copy)) {
    end = std::min(std::size_t{end}, offset_of_page(view, fault));
  }
  return text;
}

}  // namespace filemap
