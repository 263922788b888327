#include "mapping/view_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "mapping/fault_guard.h"
#include "memory/huge_pages.h"

namespace filemap {
namespace {

// The view is walked in pieces small enough that the zero search leaves a piece in the cache
// for its copy, and that after a fault only the piece it hit is read again.
constexpr std::size_t kPiece = std::size_t{256} << 10;

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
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

// Copies into storage of `limit` bytes and gives the count copied. A fault leaves memchr or
// memcpy in the middle of a piece that is not counted yet; the next round copies that piece
// again, up to the faulting page. The last page reads as zeros past a new end, where the zero
// search stops.
std::size_t copy_text(const char* view, char* storage, std::size_t limit,
                      std::optional<std::size_t>& fault_at) {
  // Volatile, as the progress of a read that a fault may leave in the middle.
  volatile std::size_t end = limit;
  volatile std::size_t copied = 0;
  auto copy = [&]() noexcept {
    while (copied < end) {
      const char* piece = view + copied;
      std::size_t length = std::min(kPiece, end - copied);
      if (const void* zero = std::memchr(piece, 0, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - piece);
        end = copied + length;
      }
      std::memcpy(storage + copied, piece, length);
      copied = copied + length;
    }
  };
  while (const char* fault = read_guarded(view, round_up_to_page(end), copy)) {
    end = std::min(std::size_t{end}, offset_of_page(view, fault));
    note_fault(fault_at, end);
  }
  return copied;
}

}  // namespace

ViewText read_view_text(const char* view, std::size_t limit, std::size_t max_text_length) {
  ViewText read;
  if (limit > max_text_length) {
    limit = text_length_within(view, max_text_length + 1, read.fault_at);
    if (limit > max_text_length) {
      throw std::bad_alloc();
    }
  } else if (limit > kPiece) {
    // A file may stop at a zero byte long before its length (a sparse image): room is taken
    // for the whole length only when the text goes on past its first piece.
    const std::size_t first = text_length_within(view, kPiece, read.fault_at);
    limit = first < kPiece ? first : limit;
  }
  // The string's length is set once the copy has returned, so that a fault never jumps out of
  // the string's own code.
  read.text.resize_and_overwrite(limit, [&](char* storage, std::size_t size) noexcept {
    memory::advise_huge_pages(storage, size);
    return copy_text(view, storage, size, read.fault_at);
  });
  return read;
}

}  // namespace filemap
