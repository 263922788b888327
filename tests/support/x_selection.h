// What another program gets from one of the X selections: `xclip -o` run as a second X client
// while this process's main loop runs on, so that the program under test serves the selection
// (INCR transfers included) as it would serve any other program.
#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace filemap::testing {

// The bytes `xclip -o -selection <selection>` writes ("clipboard" or "primary"), or nullopt when
// it failed or had not finished by the bound.
[[nodiscard]] std::optional<std::string> read_x_selection(const std::string& selection);

// Another program owning one of the X selections with a file's bytes as its UTF-8 text
// (`xclip -i`, a second X client), serving every request until it goes.
class XSelectionOwner {
 public:
  XSelectionOwner(const std::string& selection, const std::string& path);
  ~XSelectionOwner();
  XSelectionOwner(const XSelectionOwner&) = delete;
  XSelectionOwner& operator=(const XSelectionOwner&) = delete;

  [[nodiscard]] bool started() const { return pid_ != 0; }

 private:
  GPid pid_ = 0;
};

}  // namespace filemap::testing
