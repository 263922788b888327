// The one file the program works on, its mapping object and its view, and the five operations
// the window's buttons run on them. No GTK here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace filemap {

// A handle is a descriptor number; the window shows it as 32-bit hex.
using Handle = int;

// What a failed open leaves in FileHandle: all bits set, as open(2) reports failure.
inline constexpr Handle INVALID_HANDLE_VALUE = -1;

// Names nothing: the start value of FileHandle and MapHandle, and what a failed create mapping
// stores. Not 0, because descriptor 0 is standard input.
inline constexpr Handle kNullHandle = -2;

// Held by value by the window for its whole life. One slot per value: obtaining a new file,
// mapping or view overwrites the old one without releasing it; only close_all releases.
struct MappedFileState {
  std::uint64_t FileSize = 0;  // the end position measured by the last successful open
  Handle FileHandle = kNullHandle;
  Handle MapHandle = kNullHandle;  // a duplicate of the file's descriptor, owned by the mapping
  const char* MapView = nullptr;

  // A Win32 mapping object and view know their own lengths; a descriptor and an address do not.
  std::uint64_t map_length = 0;  // the file's length when the mapping object was made
  std::size_t view_length = 0;   // the length given to mmap for MapView
};

enum class CreateMappingOutcome { kCreated, kFailed, kSkipped };
struct CreateMappingResult {
  CreateMappingOutcome outcome;
  Handle handle;  // MapHandle when created
};

enum class SaveOutcome {
  kWritten,  // every byte went to the open file
  kFailed,   // an open file did not take the whole text (disk full, I/O error)
  kNoFile,   // no usable file: before any open, after a failed open or after close_all
};

// Opens an existing file for reading and writing; the earlier file's descriptor stays open.
// nullopt when it cannot be opened, also when it has no end position (a FIFO, a terminal);
// FileHandle then holds INVALID_HANDLE_VALUE.
[[nodiscard]] std::optional<Handle> open_file(MappedFileState& state, const std::string& name);

// Skipped after a failed open; fails on an empty file and when FileHandle names no open file.
[[nodiscard]] CreateMappingResult create_mapping(MappedFileState& state);

// Maps a read-only view of the whole mapping object and copies the file's text out of it: at
// most FileSize bytes, never past the view or the file's present end, up to the first zero
// byte. nullopt when no view can be mapped. Throws std::bad_alloc (with the new view stored)
// when the copy cannot be allocated or would be longer than max_text_length.
[[nodiscard]] std::optional<std::string> map_and_read(MappedFileState& state,
                                                      std::size_t max_text_length = SIZE_MAX);

// Writes the text over the file's beginning; the file is not cut short and FileSize stays.
[[nodiscard]] SaveOutcome save_text(MappedFileState& state, std::string_view text);

// Unmaps the view, closes the mapping, closes the file, then returns the state to its start.
void close_all(MappedFileState& state);

}  // namespace filemap
