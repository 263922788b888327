// The warnings and criticals the process logs through GLib (GTK's, and the memo's barrier
// reporting a fault), recorded for a test to check: GLib takes one log writer for the process's
// life, so every test that checks the log shares this one.
#pragma once

#include <string>
#include <vector>

namespace filemap::testing {

struct LoggedMessage {
  std::string domain;
  std::string text;
};

// From the first call on, every warning and critical is recorded, and still written where GLib
// writes it; the messages recorded since the last call are handed over.
std::vector<LoggedMessage> take_logged_warnings();

}  // namespace filemap::testing
