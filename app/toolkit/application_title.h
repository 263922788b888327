// The application's title, the caption of its message boxes: derived from the executable's name.
#pragma once

#include <string>
#include <string_view>

namespace filemap::app {

// The file name without its directory, cut at its first dot, every letter after the first in
// lower case: "/usr/bin/FileMap.bin" gives "Filemap".
[[nodiscard]] std::string application_title(std::string_view executable_path);

}  // namespace filemap::app
