// The bell as the X server rings it for any client (XKB's bell notices), seen through a
// connection of its own: how a test knows that the program refused something with the error bell,
// and when.
#pragma once

#include <X11/Xlib.h>

namespace filemap::testing {

class BellWatch {
 public:
  BellWatch();
  ~BellWatch();
  BellWatch(const BellWatch&) = delete;
  BellWatch& operator=(const BellWatch&) = delete;

  // The bells rung since the watch began; reads what the server has sent so far.
  [[nodiscard]] int rung();

 private:
  Display* display_;
  int xkb_event_ = 0;
  int rung_ = 0;
};

}  // namespace filemap::testing
