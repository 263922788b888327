// Another program that owns one of the X selections: `xclip -i -quiet` given the text on its
// standard input, a second X client that serves pastes of it from the program under test until
// it is ended (by its PID) with the owner.
#pragma once

#include <gdk/gdk.h>
#include <glib.h>

#include <string>

namespace filemap::testing {

class SelectionOwner {
 public:
  // Returns once xclip owns the selection ("clipboard" or "primary") and GDK offers its text;
  // owns() says whether it came to that.
  SelectionOwner(GdkDisplay* display, const std::string& selection, const std::string& text);
  ~SelectionOwner();
  SelectionOwner(const SelectionOwner&) = delete;
  SelectionOwner& operator=(const SelectionOwner&) = delete;

  [[nodiscard]] bool owns() const { return owns_; }

 private:
  GPid pid_ = 0;
  bool owns_ = false;
};

}  // namespace filemap::testing
