/*
 * Checks the open file against its name first, then against the text's source, and reports the
 * first mismatch.
 */
#include "mapping/save_check.h"

namespace filemap {

SaveRisk risk_of_saving(const MappedFileState& state, const std::optional<FileVersion>& text_source,
                        std::size_t text_length) {
  if (!is_descriptor(state.FileHandle) || text_length == 0) {
    return SaveRisk::kNone;
  }
  const std::optional<FileVersion> open_now = version_of_descriptor(state.FileHandle);
  if (!open_now) {
    return SaveRisk::kNone;
  }
  // A deleted file still answers through its descriptor; only a fresh lookup of the name shows it
  // gone.
  const std::optional<FileVersion> named = version_at(state.file_name);
  if (!named || !named->same_file(*open_now)) {
    return SaveRisk::kNameLeadsElsewhere;
  }
  if (!text_source) {
    return SaveRisk::kNone;
  }
  if (!text_source->same_file(*open_now)) {
    return SaveRisk::kTextFromAnotherFile;
  }
  // Device and inode match here, so only size or write time can differ.
  return *text_source == *open_now ? SaveRisk::kNone : SaveRisk::kChangedSinceReading;
}

}  // namespace filemap
