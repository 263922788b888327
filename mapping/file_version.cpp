/*
 * Fetches a file's status through a descriptor or a name and condenses it into a comparable
 * FileVersion, or nullopt on failure.
 */
#include "mapping/file_version.h"

#include <sys/stat.h>

namespace filemap {
namespace {

FileVersion version_from(const struct stat& status) {
  // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
  return {
      static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::int64_t>(status.st_size),
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileVersion> version_of_descriptor(int fd) {
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    return std::nullopt;
  }
  return version_from(status);
}

std::optional<FileVersion> version_at(const std::string& name) {
  struct stat status {};
  // stat would stop at an embedded zero byte and describe another file.
  if (name.find('\0') != std::string::npos || stat(name.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return version_from(status);
}

}  // namespace filemap
