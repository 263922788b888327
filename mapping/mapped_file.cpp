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
#include "mapping/write_all.h"

namespace filemap {
namespace {

// A file no one may write is read-only to this program too, though root's open would succeed.
bool grants_write(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// O_NONBLOCK only for the open itself, so that a device that waits (for a carrier, a peer)
// cannot hang the window; it is cleared again so that writes wait as usual.
UniqueFd open_existing(const std::string& name) {
  // A zero byte would cut the name short at a different file.
  if (name.find('\0') != std::string::npos) {
    return {};
  }
  UniqueFd file(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file || !grants_write(file.get())) {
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

// Takes the room for the text from the start, holes of a sparse file included, before any byte
// is written. fallocate(2) rather than posix_fallocate, whose fallback for file systems that
// cannot reserve writes zeros into the file. Where the file cannot reserve, the write is tried.
bool reserve_room(int fd, std::size_t length) {
  struct stat before {};
  if (length == 0 || fstat(fd, &before) != 0) {
    return true;
  }
  int result = 0;
  do {
    result = fallocate(fd, 0, 0, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    return true;
  }
  const int error = errno;
  if (error == EOPNOTSUPP || error == ENOSYS || error == ENODEV || error == ESPIPE ||
      error == EINVAL) {
    return true;
  }
  // A reservation that ran out of room may have left part of the new length behind.
  struct stat after {};
  if (fstat(fd, &after) == 0 && after.st_size > before.st_size) {
    (void)ftruncate(fd, before.st_size);
  }
  return false;
}

// A device or pipe that keeps nothing to flush reports EINVAL or EROFS.
bool flush_to_device(int fd) {
  int result = 0;
  do {
    result = fdatasync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno == EINVAL || errno == EROFS;
}

}  // namespace

std::optional<Handle> open_file(MappedFileState& state, const std::string& name) {
  UniqueFd file = open_existing(name);
  // A file without an end position (a FIFO, a terminal) cannot be mapped or written over from
  // its start, so it is not one the program can work on.
  const off_t end = file ? lseek(file.get(), 0, SEEK_END) : -1;
  if (end < 0) {
    state.FileHandle = INVALID_HANDLE_VALUE;
    state.file_name.clear();
    state.saved = false;
    return std::nullopt;
  }
  state.FileHandle = file.release();
  state.FileSize = static_cast<std::uint64_t>(end);
  state.file_name = name;
  state.saved = false;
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

std::optional<ViewToRead> map_view_to_read(MappedFileState& state) {
  state.MapView = map_view(state.MapHandle, state.map_length);
  state.view_length = state.MapView != nullptr ? static_cast<std::size_t>(state.map_length) : 0;
  if (state.MapView == nullptr) {
    return std::nullopt;
  }
  // Past the file's present end the guarded read stops at the first page the file no longer
  // backs, so the file's present length needs no clamp of its own.
  const std::uint64_t limit = std::min(state.FileSize, std::uint64_t{state.view_length});
  // Measured before the copy, so that a change made while it runs shows as a change later.
  return ViewToRead{state.MapView, static_cast<std::size_t>(limit),
                    version_of_descriptor(state.MapHandle)};
}

void note_read(MappedFileState& state, const ViewToRead& read,
               std::optional<std::size_t> fault_at) {
  state.read_from = read.source;
  // A page the file still holds that could not be read is an I/O error, not a cut.
  state.read_whole = !fault_at || present_length(state.MapHandle) <= *fault_at;
}

bool map_and_read(MappedFileState& state, TextSink& sink, std::size_t max_text_length) {
  const std::optional<ViewToRead> read = map_view_to_read(state);
  if (!read) {
    return false;
  }
  note_read(state, *read, read_view_text(read->view, read->limit, max_text_length, sink));
  return true;
}

SaveOutcome save_text(MappedFileState& state, std::size_t length, const TextPieces& pieces) {
  if (!is_descriptor(state.FileHandle)) {
    return SaveOutcome::kNoFile;
  }
  const int fd = state.FileHandle;
  if (lseek(fd, 0, SEEK_SET) < 0 || !reserve_room(fd, length)) {
    return SaveOutcome::kFailed;
  }
  std::size_t written = 0;
  bool stopped = false;
  pieces([&](std::string_view run) {
    if (stopped) {
      return;
    }
    const std::size_t taken = write_all(fd, run);
    written += taken;
    stopped = taken < run.size();
  });
  if (stopped || written < length) {
    return written > 0 ? SaveOutcome::kPartlyWritten : SaveOutcome::kFailed;
  }
  if (!flush_to_device(fd)) {
    return SaveOutcome::kFailed;
  }
  state.saved = true;
  return SaveOutcome::kWritten;
}

CloseOutcome close_all(MappedFileState& state) {
  // Only what the state holds now is released. A file opened before the latest open, a mapping
  // made before the latest create mapping and a view mapped before the latest map and read stay
  // open until the process ends: each value has one slot, and obtaining a new one overwrites it.
  if (state.MapView != nullptr) {
    munmap(const_cast<char*>(state.MapView), state.view_length);
  }
  // A file system that writes back on close (NFS) reports a lost write there; the mapping's
  // descriptor, closed first, may be the one that hears it.
  bool lost = false;
  if (is_descriptor(state.MapHandle)) {
    lost = close(state.MapHandle) != 0;
  }
  if (is_descriptor(state.FileHandle)) {
    lost = close(state.FileHandle) != 0 || lost;
  }
  const bool saved = state.saved;
  state = MappedFileState{};
  return saved && lost ? CloseOutcome::kWriteBackFailed : CloseOutcome::kClosed;
}

}  // namespace filemap
