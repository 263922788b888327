// A second X client on the test's display, as another program the user copies into: it reads
// what the test's process offers while the test's main loop serves it.
#pragma once

#include <optional>
#include <string>

namespace filemap::testing {

// The clipboard's text as `xclip -o -selection clipboard` prints it; nullopt when xclip failed
// (nothing offered) or never finished.
std::optional<std::string> clipboard_read_by_another_client();

}  // namespace filemap::testing
