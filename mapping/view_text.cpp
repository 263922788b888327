#include "mapping/view_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "mapping/fault_guard.h"

namespace filemap {
namespace {

// The view is walked in pieces so that after a fault only the piece it hit is read again;
// large enough that the calls per piece cost nothing beside the bytes.
constexpr std::size_t kPiece = std::size_t{1} << 20;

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

}  // namespace

std::size_t view_text_length(const char* view, std::size_t limit, std::size_t max_text_length) {
  const bool bounded = max_text_length < limit;
  std::size_t end = bounded ? max_text_length + 1 : limit;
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
    scanned = std::min(std::size_t{scanned}, end);
  }
  if (end > max_text_length) {
    throw std::bad_alloc();
  }
  return end;
}

std::string copy_view_text(const char* view, std::size_t length) {
  std::string text;
  text.reserve(length);
  // A fault inside append comes before that piece is counted, and nothing of it is stored when
  // the fault is in its first page; the next round copies it again up to the faulting page.
  auto copy = [&]() noexcept {
    while (text.size() < length) {
      text.append(view + text.size(), std::min(kPiece, length - text.size()));
    }
  };
  bool cut_short = false;
  while (const char* fault = read_guarded(view, round_up_to_page(length), copy)) {
    length = offset_of_page(view, fault);
    cut_short = true;
  }
  // The file's last page reads as zeros past its new end.
  if (cut_short) {
    if (const void* zero = std::memchr(text.data(), 0, text.size())) {
      text.resize(static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
    }
  }
  return text;
}

}  // namespace filemap
