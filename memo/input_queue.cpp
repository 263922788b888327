#include "memo/input_queue.h"

#include <glibmm/main.h>

#include <utility>

#include "memo/barrier.h"

namespace filemap::memo {

void InputQueue::hold(std::function<void()> action) {
  held_.push_back(std::move(action));
}

void InputQueue::paste_dropped() {
  pasting_ = false;
  if (!dropped_.connected()) {
    dropped_ = Glib::signal_idle().connect([this] {
      barrier("memo: input held behind a dropped paste", [this] { paste_landed(); });
      return false;
    });
  }
}

void InputQueue::paste_landed() {
  pasting_ = false;
  if (replaying_) {
    return;
  }
  replaying_ = true;
  while (!pasting_ && !held_.empty()) {
    const std::function<void()> action = std::move(held_.front());
    held_.pop_front();
    barrier("memo: input held behind a paste", action);
  }
  replaying_ = false;
}

}  // namespace filemap::memo
