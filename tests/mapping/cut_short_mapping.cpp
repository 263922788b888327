/*
 * Writes a file of repeated letters, maps it whole and then shortens it, leaving a view that is
 * longer than its file.
 */
#include "cut_short_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "mapping/unique_fd.h"

namespace filemap::testing {

CutShortMapping::CutShortMapping(const TempFolder& folder, std::size_t length, std::size_t cut_to) {
  const std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
  while (bytes_.size() < length) {
    // The last piece is trimmed to fit: a length of 30 takes 26 letters and then 4.
    bytes_.append(letters.substr(0, length - bytes_.size()));
  }
  const std::string path = folder.write("cut", bytes_);
  const UniqueFd file(open(path.c_str(), O_RDWR | O_CLOEXEC));
  void* view = mmap(nullptr, length, PROT_READ, MAP_SHARED, file.get(), 0);
  if (view == MAP_FAILED || ftruncate(file.get(), static_cast<off_t>(cut_to)) != 0) {
    throw std::runtime_error("cannot map and cut " + path);
  }
  view_ = static_cast<const char*>(view);
}

CutShortMapping::~CutShortMapping() {
  // Unmaps the length that was mapped, not the shorter length of the file.
  munmap(const_cast<char*>(view_), bytes_.size());
}

}  // namespace filemap::testing
