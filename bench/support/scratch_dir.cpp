/*
 * Owns a uniquely named folder under /tmp, from its creation in the constructor to the removal of
 * its contents in the destructor.
 */
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "support/support.h"

namespace filemap::bench {

ScratchDir::ScratchDir() {
  std::string name = "/tmp/filemap-bench-XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = name;
}

ScratchDir::~ScratchDir() {
  // The error_code overload reports failures here instead of throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::uint64_t ScratchDir::free_bytes() const {
  struct statvfs fs {};
  // A failed query reads as no free space.
  if (::statvfs(path_.c_str(), &fs) != 0) {
    return 0;
  }
  return std::uint64_t{fs.f_bavail} * fs.f_frsize;
}

}  // namespace filemap::bench
