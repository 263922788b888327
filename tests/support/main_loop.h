// Driving a GTK main loop from a test or a benchmark: run it until a condition holds, and click
// a button through its own signal, as a user's click ends up.
#pragma once

#include <gtkmm/button.h>

#include <chrono>
#include <functional>

namespace filemap::testing {

// Runs the main loop until nothing is pending.
void flush_events();

// Runs the main loop until the condition holds or the bound has passed; returns the condition.
// The default bounds a hang, not a measured time: the tests' conditions hold within milliseconds.
bool run_until(const std::function<bool()>& condition,
               std::chrono::milliseconds bound = std::chrono::seconds(20));

void click(Gtk::Button& button);

}  // namespace filemap::testing
