/*
 * Gives each test a uniquely named folder that is deleted with its contents when the object goes,
 * and reads and writes files byte for byte.
 */
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace filemap::app::testing {

TempFolder::TempFolder() {
  std::string pattern = "/tmp/filemap-app-XXXXXX";
  // mkdtemp overwrites the X characters in place, so the buffer must be writable and `path_` is
  // set afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::filesystem::remove_all(path_);
}

std::string TempFolder::write(std::string_view name, std::string_view bytes) const {
  const std::string file = path_ + "/" + std::string(name);
  // The temporary stream closes at the end of this statement, flushing the bytes before the path
  // is returned.
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace filemap::app::testing
