// Real files for the tests: a fresh folder under /tmp, removed with its contents afterwards.
#pragma once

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
  // Writes a file of exactly these bytes and gives its full path.
  std::string write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

[[nodiscard]] std::string read_file(const std::string& path);

}  // namespace filemap::testing
