// Before a save writes over the open file: has the file changed under the text since it was
// read, or does its name lead somewhere else now? Another program may rename, delete, append to
// or rewrite a file while it is open here.
#pragma once

#include <cstddef>
#include <optional>

#include "mapping/file_version.h"
#include "mapping/mapped_file.h"

namespace filemap {

enum class SaveRisk {
  kNone,
  kNameLeadsElsewhere,   // the name it was opened by names another file now, or none
  kTextFromAnotherFile,  // the text was read from a file other than the open one
  kChangedSinceReading,  // the open file was written or resized since its text was read
};

// text_source: the version of the file the text was read from; nullopt for text no file gave
// (typed into an empty memo), which only the name check applies to. A text of no bytes writes
// nothing, so it risks nothing.
[[nodiscard]] SaveRisk risk_of_saving(const MappedFileState& state,
                                      const std::optional<FileVersion>& text_source,
                                      std::size_t text_length);

}  // namespace filemap
