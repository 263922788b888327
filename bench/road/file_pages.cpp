/*
 * Brings a file's pages into the page cache or puts them out of it, ending the process through
 * fail when a call does not succeed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "mapping/unique_fd.h"
#include "road/road.h"

namespace filemap::bench::road {

void load_file_pages(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    fail("cannot open " + path);
  }
  // The bytes are overwritten block by block; reading them is what fills the cache.
  std::vector<char> block(std::size_t{1} << 20);
  ssize_t got = 0;
  while ((got = ::read(fd.get(), block.data(), block.size())) > 0) {
  }
  if (got < 0) {
    fail("cannot read " + path);
  }
}

void drop_file_pages(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd || ::fdatasync(fd.get()) != 0 ||
      ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED) != 0) {
    fail("cannot drop the cached pages of " + path);
  }
}

}  // namespace filemap::bench::road
