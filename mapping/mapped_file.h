// The one file the program works on, its mapping object and its view, and the five operations
// the window's buttons run on them. No GTK here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mapping/file_version.h"
#include "mapping/text_sink.h"

namespace filemap {

// A handle is a descriptor number; the window shows it as 32-bit hex.
using Handle = int;

// What a failed open leaves in FileHandle: all bits set, as open(2) reports failure.
inline constexpr Handle INVALID_HANDLE_VALUE = -1;

// Names nothing: the start value of FileHandle and MapHandle, and what a failed create mapping
// stores. Not 0, because descriptor 0 is standard input.
inline constexpr Handle kNullHandle = -2;

// Whether a handle names a descriptor the system gave: neither start value nor failure marker is
// ever passed to the system.
[[nodiscard]] constexpr bool is_descriptor(Handle handle) {
  return handle >= 0;
}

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

  std::string file_name;  // the name the open file was opened by, as given
  bool saved = false;     // a save has written to the open file

  // What the last map and read copied its text from, as it was then, and whether the text holds
  // all of the file up to its first zero byte or its end.
  std::optional<FileVersion> read_from;
  bool read_whole = true;
};

enum class CreateMappingOutcome { kCreated, kFailed, kSkipped };
struct CreateMappingResult {
  CreateMappingOutcome outcome;
  Handle handle;  // MapHandle when created
};

enum class SaveOutcome {
  kWritten,        // every byte went to the open file and is on its device
  kFailed,         // the text could not be saved: no room for it, or the device did not take it
  kPartlyWritten,  // the write stopped after some of the file's bytes were overwritten
  kNoFile,         // no usable file: before any open, after a failed open or after close_all
};

enum class CloseOutcome {
  kClosed,
  kWriteBackFailed,  // closing the file after a save reported that written bytes were lost
};

// Opens an existing file for reading and writing; the earlier file's descriptor stays open.
// nullopt when it cannot be opened, also when it has no end position (a FIFO, a terminal) or
// its mode grants no one write permission (root may write it anyway); FileHandle then holds
// INVALID_HANDLE_VALUE.
[[nodiscard]] std::optional<Handle> open_file(MappedFileState& state, const std::string& name);

// Skipped after a failed open; fails on an empty file and when FileHandle names no open file.
[[nodiscard]] CreateMappingResult create_mapping(MappedFileState& state);

// Maps a read-only view of the whole mapping object and copies the file's text out of it into
// the sink: at most FileSize bytes, never past the view or the file's present end, up to the
// first zero byte. Records in read_from and read_whole what the text came from and whether a
// page the file still holds could not be read. False when no view can be mapped. Throws
// std::bad_alloc (with the new view stored) when the sink has no room or the text would be
// longer than max_text_length.
[[nodiscard]] bool map_and_read(MappedFileState& state, TextSink& sink,
                                std::size_t max_text_length = SIZE_MAX);

// Map and read in two halves, for a caller that reads the view's text on other threads: the
// view mapped as map_and_read maps it, then, once the text is read from it, what it came from
// recorded. The view stays mapped until close_all, so the reading may outlast the call.
struct ViewToRead {
  const char* view = nullptr;
  std::size_t limit = 0;  // the text is among the view's first `limit` bytes
  std::optional<FileVersion> source;
};
// nullopt when no view can be mapped.
[[nodiscard]] std::optional<ViewToRead> map_view_to_read(MappedFileState& state);
// fault_at: what read_view_text gave.
void note_read(MappedFileState& state, const ViewToRead& read, std::optional<std::size_t> fault_at);

// Writes the text, `length` bytes in the runs `pieces` gives, over the file's beginning and
// waits until it is on the device; the file is not cut short and FileSize stays. Room for the
// text is taken first where the file system can reserve it, so that a full disk fails the save
// before any byte changes.
[[nodiscard]] SaveOutcome save_text(MappedFileState& state, std::size_t length,
                                    const TextPieces& pieces);

// Unmaps the view, closes the mapping, closes the file, then returns the state to its start.
CloseOutcome close_all(MappedFileState& state);

}  // namespace filemap
