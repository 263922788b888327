// A file system of its own with little room, for a disk that fills up: a tmpfs mounted for the
// test and unmounted afterwards. Mounting needs root (CAP_SYS_ADMIN); without it the test skips.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace filemap::testing {

class SmallTmpfs {
 public:
  // kind is "tmpfs" or "ramfs" (which has no size limit and cannot reserve room).
  explicit SmallTmpfs(std::size_t bytes, const char* kind = "tmpfs");
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] std::string file(std::string_view name) const;
  // Fills what room is left with a file of its own.
  void fill() const;

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace filemap::testing
