/*
 * Sets up files on disk and asks the kernel about descriptors and mappings. Setting up throws on
 * failure, so a test does not run on half-made files, but read_whole gives an empty string for a
 * file it cannot open, the same as for an empty one.
 */
#include "temp_folder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace filemap::testing {

TempFolder::TempFolder() {
  std::string pattern = "/tmp/mapping_tests.XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name, std::string_view bytes) const {
  const std::string file = path_ + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushed here because the stream's destructor would hide a failed write.
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + file);
  }
  return file;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string all_nonzero_bytes() {
  std::string bytes;
  for (int value = 1; value < 256; ++value) {
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

bool is_open_descriptor(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

int lowest_free_descriptor() {
  // open gives the lowest unused number, and closing it at once frees it again.
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return fd;
}

bool is_mapped(const void* address, std::size_t length) {
  // msync fails with ENOMEM if part of the range is unmapped; address must be page-aligned, or it
  // fails as well.
  return msync(const_cast<void*>(address), length, MS_ASYNC) == 0;
}

std::size_t page_size() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace filemap::testing
