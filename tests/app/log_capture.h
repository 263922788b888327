// What GTK and GLib log while a test runs. GLib takes one log writer for the process's life, so
// every test that reads the log shares this one; messages still reach the default writer.
#pragma once

#include <string_view>

namespace filemap::app::testing {

// Starts keeping the messages logged from now on (once per process: later calls do nothing) and
// forgets those kept so far.
void capture_log();

// How many messages kept since capture_log() hold every one of these fragments.
[[nodiscard]] int logged(std::string_view fragment, std::string_view another = {});

}  // namespace filemap::app::testing
