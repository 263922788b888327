// Which file a descriptor or a name stands for, and which version of its contents: what a save
// compares to learn whether the file changed under the text it is about to write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace filemap {

struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // the last write's time

  [[nodiscard]] bool same_file(const FileVersion& other) const {
    return device == other.device && inode == other.inode;
  }
  bool operator==(const FileVersion&) const = default;
};

// nullopt when the descriptor is not open or the name names nothing.
[[nodiscard]] std::optional<FileVersion> version_of_descriptor(int fd);
[[nodiscard]] std::optional<FileVersion> version_at(const std::string& name);

}  // namespace filemap
