#include "memory/available_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace filemap::memory {
namespace {

// Unset, the system's reading counts; set, the test's (kUnknown: none).
constexpr std::size_t kSystem = static_cast<std::size_t>(-1);
// Zero cannot be the mark, being a real amount: nothing left.
constexpr std::size_t kUnknown = static_cast<std::size_t>(-2);
std::atomic<std::size_t> told_by_test{kSystem};

// MemAvailable from /proc/meminfo, in bytes: a read of one small file with no allocation.
std::optional<std::size_t> read_mem_available() {
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::nullopt;
  }
  char buffer[4096];
  std::size_t length = 0;
  // One read may return less than the file holds; the last byte is kept for the terminator strstr
  // needs.
  while (length < sizeof buffer - 1) {
    const ssize_t got = ::read(fd, buffer + length, sizeof buffer - 1 - length);
    if (got <= 0) {
      break;
    }
    length += static_cast<std::size_t>(got);
  }
  (void)::close(fd);
  buffer[length] = '\0';
  const char* const line = std::strstr(buffer, "MemAvailable:");
  if (line == nullptr) {
    return std::nullopt;
  }
  char* end = nullptr;
  const unsigned long long kib = std::strtoull(line + std::strlen("MemAvailable:"), &end, 10);
  if (end == line + std::strlen("MemAvailable:")) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(kib) << 10;
}

std::optional<std::size_t> available() {
  const std::size_t told = told_by_test.load(std::memory_order_relaxed);
  if (told == kSystem) {
    return read_mem_available();
  }
  if (told == kUnknown) {
    return std::nullopt;
  }
  return told;
}

}  // namespace

void ensure_available(std::size_t bytes) {
  if (bytes < kLargeRequest) {
    return;
  }
  const std::optional<std::size_t> room = available();
  // The margin is compared first, since the unsigned subtraction would wrap below it: with 100 MiB
  // available, 36 MiB passes and one byte more throws.
  if (room && (*room < kAvailableMargin || bytes > *room - kAvailableMargin)) {
    throw std::bad_alloc();
  }
}

std::size_t physical_memory() {
  static const std::size_t bytes = [] {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page)
                                 : std::size_t{0};
  }();
  return bytes;
}

AvailableMemoryForTests::AvailableMemoryForTests(std::optional<std::size_t> available) {
  told_by_test.store(available ? *available : kUnknown, std::memory_order_relaxed);
}

AvailableMemoryForTests::~AvailableMemoryForTests() {
  told_by_test.store(kSystem, std::memory_order_relaxed);
}

}  // namespace filemap::memory
