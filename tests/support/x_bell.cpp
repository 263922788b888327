/*
 * Counts bells on a private X connection: the constructor subscribes, and rung() drains the queue
 * into a total that is never reset.
 */
#include "tests/support/x_bell.h"

#include <X11/XKBlib.h>

namespace filemap::testing {

BellWatch::BellWatch() : display_(XOpenDisplay(nullptr)) {
  int opcode = 0;
  int error = 0;
  int major = XkbMajorVersion;
  int minor = XkbMinorVersion;
  if (display_ != nullptr &&
      XkbQueryExtension(display_, &opcode, &xkb_event_, &error, &major, &minor) != False) {
    XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // Makes the server process the selection before any later bell from another connection.
    XSync(display_, False);
  }
}

BellWatch::~BellWatch() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

int BellWatch::rung() {
  if (display_ == nullptr) {
    return 0;
  }
  // The round trip queues notices already sent; False keeps them.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // XKB events share one type code; xkb_type tells them apart.
    if (event.type == xkb_event_ &&
        reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify) {
      ++rung_;
    }
  }
  return rung_;
}

}  // namespace filemap::testing
