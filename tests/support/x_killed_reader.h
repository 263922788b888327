// Another program that goes away in the middle of reading one of the X selections, as a paste
// into a program that is closed or crashes: `xclip -o` killed (SIGKILL, by its PID) once it has
// taken a given number of the values this process puts into its window's property during an INCR
// transfer (the announcement of the transfer, then each chunk, then the empty end).
#pragma once

#include <gdk/gdk.h>

#include <string>

namespace filemap::testing {

// The values `xclip -o -selection <selection>` ("clipboard" or "primary") takes in a whole read
// of an INCR transfer; 0 when it failed or had not finished by the bound.
[[nodiscard]] int values_taken_in_a_whole_read(GdkDisplay* display, const std::string& selection);

// Where the reader is killed: as soon as its request reaches this process (before GTK answers
// it), or once it has taken `taken` values (0: once the transfer is announced, before it took
// the announcement).
struct KillPoint {
  bool at_request = false;
  int taken = 0;
};

// Starts `xclip -o -selection <selection>` and kills it at `point`, then waits until it has ended.
// False when it ended by itself first.
[[nodiscard]] bool kill_reader_at(GdkDisplay* display, const std::string& selection,
                                  KillPoint point);

}  // namespace filemap::testing
