/*
 * Mounts a small file system on a fresh folder under /tmp and takes both away on destruction. A
 * refused mount does not throw, and files then land on the file system of /tmp itself, so
 * mounted() is checked before fill().
 */
#include "tests/support/small_tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace filemap::testing {

SmallTmpfs::SmallTmpfs(std::size_t bytes, const char* kind) {
  std::string pattern = "/tmp/filemap-tmpfs.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
  const std::string options = "size=" + std::to_string(bytes);
  mounted_ = mount(kind, path_.c_str(), kind, MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallTmpfs::~SmallTmpfs() {
  if (mounted_) {
    // Detaching works even while a file there is open, and comes first because a mount point
    // cannot be removed.
    umount2(path_.c_str(), MNT_DETACH);
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string SmallTmpfs::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void SmallTmpfs::fill() const {
  const int fd = open(file("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const char block[4096] = {'f'};
  while (fd >= 0 && write(fd, block, sizeof block) > 0) {
  }
  if (fd >= 0) {
    close(fd);
  }
}

}  // namespace filemap::testing
