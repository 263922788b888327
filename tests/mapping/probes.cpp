/*
 * Answers questions about descriptors, pages and mappings by asking the system directly.
 */
#include "probes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace filemap::testing {

std::string all_nonzero_bytes() {
  std::string bytes;
  for (int value = 1; value < 256; ++value) {
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

bool is_open_descriptor(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

int lowest_free_descriptor() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Closing at once frees the number again, so the probe does not change what it measures.
  close(fd);
  return fd;
}

bool is_mapped(const void* address, std::size_t length) {
  // Fails if a page in the range is unmapped; the address must start a page.
  return msync(const_cast<void*>(address), length, MS_ASYNC) == 0;
}

std::size_t page_size() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace filemap::testing
