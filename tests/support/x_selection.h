// What another program gets from one of the X selections: `xclip -o` run as a second X client
// while this process's main loop runs on, so that the program under test serves the selection
// (INCR transfers included) as it would serve any other program.
#pragma once

#include <optional>
#include <string>

namespace filemap::testing {

// The bytes `xclip -o -selection <selection>` writes ("clipboard" or "primary"), or nullopt when
// it failed or had not finished by the bound.
[[nodiscard]] std::optional<std::string> read_x_selection(const std::string& selection);

}  // namespace filemap::testing
