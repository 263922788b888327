// Faults the kernel cannot be made to give on demand: a flush or a close that reports lost
// writes, as a network file system or a full thin volume does. The test programs that link this
// library have fdatasync and close wrapped at link time (ld --wrap); the wrappers pass every call
// on unless a fault is armed.
#pragma once

namespace filemap::testing {

// The next fdatasync of this descriptor fails with this errno value.
void fail_next_flush(int fd, int error);
// The next close of this descriptor closes it and then reports this errno value.
void fail_next_close(int fd, int error);

}  // namespace filemap::testing
