/*
 * Hands write the bytes from the running total onward, round after round, until none are left or a
 * call gives up.
 */
#include "mapping/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace filemap {

std::size_t write_all(int fd, std::string_view bytes) {
  std::size_t total = 0;
  while (total < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + total, bytes.size() - total);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      if (written == 0) {
        // write sets no errno when it returns zero.
        errno = ENOSPC;
      }
      break;
    }
    total += static_cast<std::size_t>(written);
  }
  return total;
}

}  // namespace filemap
