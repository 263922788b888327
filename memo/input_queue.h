// What the user does while a paste is on its way to the memo waits here, the memo's own input
// and the form's buttons alike, and runs in the order it came once the paste has landed: the
// paste comes first, as the user made it.
#pragma once

#include <sigc++/connection.h>

#include <deque>
#include <functional>

namespace filemap::memo {

class InputQueue {
 public:
  InputQueue() = default;
  ~InputQueue() { dropped_.disconnect(); }
  InputQueue(const InputQueue&) = delete;
  InputQueue& operator=(const InputQueue&) = delete;

  // Whether what comes now is to wait.
  [[nodiscard]] bool holding() const { return pasting_ || (!held_.empty() && !replaying_); }
  void hold(std::function<void()> action);
  void paste_started() { pasting_ = true; }
  // Runs what waited, in its order, until something of it starts another paste.
  void paste_landed();
  // The same from the main loop, soon: the paste was given up inside something else's work.
  void paste_dropped();

 private:
  bool pasting_ = false;
  bool replaying_ = false;  // what waited runs, and is not held again
  std::deque<std::function<void()>> held_;
  sigc::connection dropped_;
};

}  // namespace filemap::memo
