// Real files for the tests and the benchmarks: a fresh folder under /tmp, removed with its
// contents afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace filemap::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  // The full path of a file in the folder, which need not exist.
  [[nodiscard]] std::string file(std::string_view name) const;
  // Writes a file of exactly these bytes and gives its full path, which a caller may not need.
  // NOLINTNEXTLINE(modernize-use-nodiscard)
  std::string write(std::string_view name, std::string_view bytes) const;
  // Room left on the folder's file system, or 0 when it cannot be told.
  [[nodiscard]] std::uint64_t free_bytes() const;

 private:
  std::string path_;
};

[[nodiscard]] std::string read_file(const std::string& path);

}  // namespace filemap::testing
