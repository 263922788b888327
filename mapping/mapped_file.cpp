#include "mapping/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "mapping/unique_fd.h"
#include "mapping/view_text.h"

namespace filemap {
namespace {

// kNullHandle and INVALID_HANDLE_VALUE are negative, so they never reach the OS as descriptors.
bool is_descriptor(Handle handle) {
  return handle >= 0;
}

// O_NONBLOCK only for the open itself, so that a device that waits (for a carrier, a peer)
// cannot hang the window; it is cleared again so that writes wait as usual.
UniqueFd open_existing(const std::string& name) {
  // A zero byte would cut the name short at a different file.
  if (name.find('\0') != std::string::npos) {
    return {};
  }
  UniqueFd file(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file) {
    return {};
  }
  const int flags = fcntl(file.get(), F_GETFL);
  if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
    return {};
  }
  return file;
}

CreateMappingResult mapping_failed(MappedFileState& state) {
  state.MapHandle = kNullHandle;
  state.map_length = 0;
  return {CreateMappingOutcome::kFailed, kNullHandle};
}

const char* map_view(Handle map_handle, std::uint64_t map_length) {
  if (!is_descriptor(map_handle) || map_length == 0 || map_length > SIZE_MAX) {
    return nullptr;
  }
  void* view =
      mmap(nullptr, static_cast<std::size_t>(map_length), PROT_READ, MAP_SHARED, map_handle, 0);
  return view == MAP_FAILED ? nullptr : static_cast<const char*>(view);
}

// What the file holds now: another process may have cut it short since it was mapped.
std::uint64_t present_length(Handle handle) {
  struct stat status {};
  return fstat(handle, &status) == 0 && status.st_size > 0
             ? static_cast<std::uint64_t>(status.st_size)
             : 0;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A write that takes nothing means there is no room.
    if (written <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<Handle> open_file(MappedFileState& state, const std::string& name) {
  UniqueFd file = open_existing(name);
  // A file without an end position (a FIFO, a terminal) cannot be mapped or written over from
  // its start, so it is not one the program can work on.
  const off_t end = file ? lseek(file.get(), 0, SEEK_END) : -1;
  if (end < 0) {
    state.FileHandle = INVALID_HANDLE_VALUE;
    return std::nullopt;
  }
  state.FileHandle = file.release();
  state.FileSize = static_cast<std::uint64_t>(end);
  return state.FileHandle;
}

CreateMappingResult create_mapping(MappedFileState& state) {
  if (state.FileHandle == INVALID_HANDLE_VALUE) {
    return {CreateMappingOutcome::kSkipped, kNullHandle};
  }
  if (!is_descriptor(state.FileHandle)) {
    return mapping_failed(state);
  }
  struct stat status {};
  // An empty file cannot be mapped; a device reports no length either.
  if (fstat(state.FileHandle, &status) != 0 || status.st_size <= 0) {
    return mapping_failed(state);
  }
  const int map_handle = fcntl(state.FileHandle, F_DUPFD_CLOEXEC, 3);
  if (map_handle < 0) {
    return mapping_failed(state);
  }
  state.MapHandle = map_handle;
  state.map_length = static_cast<std::uint64_t>(status.st_size);
  return {CreateMappingOutcome::kCreated, map_handle};
}

std::optional<std::string> map_and_read(MappedFileState& state, std::size_t max_text_length) {
  state.MapView = map_view(state.MapHandle, state.map_length);
  state.view_length = state.MapView != nullptr ? static_cast<std::size_t>(state.map_length) : 0;
  if (state.MapView == nullptr) {
    return std::nullopt;
  }
  const std::uint64_t limit =
      std::min({state.FileSize, std::uint64_t{state.view_length}, present_length(state.MapHandle)});
  return read_view_text(state.MapView, static_cast<std::size_t>(limit), max_text_length);
}

SaveOutcome save_text(MappedFileState& state, std::string_view text) {
  if (!is_descriptor(state.FileHandle)) {
    return SaveOutcome::kNoFile;
  }
  if (lseek(state.FileHandle, 0, SEEK_SET) < 0 || !write_all(state.FileHandle, text)) {
    return SaveOutcome::kFailed;
  }
  return SaveOutcome::kWritten;
}

void close_all(MappedFileState& state) {
  // Only what the state holds now is released. A file opened before the latest open, a mapping
  // made before the latest create mapping and a view mapped before the latest map and read stay
  // open until the process ends: each value has one slot, and obtaining a new one overwrites it.
  if (state.MapView != nullptr) {
    munmap(const_cast<char*>(state.MapView), state.view_length);
  }
  if (is_descriptor(state.MapHandle)) {
    close(state.MapHandle);
  }
  if (is_descriptor(state.FileHandle)) {
    close(state.FileHandle);
  }
  state = MappedFileState{};
}

}  // namespace filemap
