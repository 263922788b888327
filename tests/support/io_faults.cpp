#include "tests/support/io_faults.h"

#include <cerrno>

// The linker's --wrap gives these names to the real calls and sends the calls to the wrappers.
extern "C" int __real_fdatasync(int fd);  // NOLINT(bugprone-reserved-identifier)
extern "C" int __real_close(int fd);      // NOLINT(bugprone-reserved-identifier)

namespace filemap::testing {
namespace {

struct Armed {
  int fd = -1;
  int error = 0;
};
Armed flush_fault;
Armed close_fault;

bool take(Armed& armed, int fd, int& error) {
  if (armed.fd < 0 || armed.fd != fd) {
    return false;
  }
  error = armed.error;
  armed = {};
  return true;
}

}  // namespace

void fail_next_flush(int fd, int error) {
  flush_fault = {fd, error};
}

void fail_next_close(int fd, int error) {
  close_fault = {fd, error};
}

}  // namespace filemap::testing

extern "C" int __wrap_fdatasync(int fd) {  // NOLINT(bugprone-reserved-identifier)
  int error = 0;
  if (filemap::testing::take(filemap::testing::flush_fault, fd, error)) {
    errno = error;
    return -1;
  }
  return __real_fdatasync(fd);
}

extern "C" int __wrap_close(int fd) {  // NOLINT(bugprone-reserved-identifier)
  int error = 0;
  if (filemap::testing::take(filemap::testing::close_fault, fd, error)) {
    __real_close(fd);
    errno = error;
    return -1;
  }
  return __real_close(fd);
}
