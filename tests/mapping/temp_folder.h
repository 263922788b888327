// Real files for the tests: a fresh folder under /tmp, removed with its contents afterwards, and
// small probes of descriptors and mappings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace filemap::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file of exactly these bytes and gives its path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

std::string read_whole(const std::string& path);
std::string all_nonzero_bytes();
bool is_open_descriptor(int fd);
// The number the next new descriptor gets: unchanged by an operation that leaks none.
int lowest_free_descriptor();
bool is_mapped(const void* address, std::size_t length);
std::size_t page_size();

}  // namespace filemap::testing
