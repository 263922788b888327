/*
 * Keeps a uniquely named folder for as long as the object lives, so the paths it gives out must
 * not be used after it.
 */
#include "tests/support/temp_folder.h"

#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace filemap::testing {

TempFolder::TempFolder() {
  std::string pattern = "/tmp/filemap-tests.XXXXXX";
  // mkdtemp writes the real name over the X's in place.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempFolder::write(std::string_view name, std::string_view bytes) const {
  std::string path = file(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out an error such as a full disk, which the stream's destructor would
  // swallow.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

std::uint64_t TempFolder::free_bytes() const {
  struct statvfs fs {};
  if (::statvfs(path_.c_str(), &fs) != 0) {
    return 0;
  }
  // Blocks open to unprivileged users, times their size: 1000 blocks of 4096 give 4096000 bytes.
  return std::uint64_t{fs.f_bavail} * fs.f_frsize;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace filemap::testing
