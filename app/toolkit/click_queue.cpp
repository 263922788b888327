/*
 * Queues click handlers and drains them in order, on each click and whenever the memo signals that
 * its work ended.
 */
#include "app/toolkit/click_queue.h"

#include <utility>

#include "app/toolkit/click_dispatch.h"

namespace filemap::app {

ClickQueue::ClickQueue(Gtk::Window& form, memo::TMemo& memo)
    : form_(form),
      memo_(memo),
      work_ended_(memo.signal_work_ended().connect([this] { run_waiting(); })) {}

ClickQueue::~ClickQueue() {
  work_ended_.disconnect();
}

void ClickQueue::click(std::function<void()> handler) {
  waiting_.push_back(std::move(handler));
  run_waiting();
}

void ClickQueue::run_waiting() {
  while (!waiting_.empty() && !memo_.busy()) {
    const std::function<void()> handler = std::move(waiting_.front());
    // Removed before it runs, so a handler that re-enters this loop cannot run twice; busy() is
    // asked again before the next.
    waiting_.pop_front();
    dispatch_click(form_, handler);
  }
}

}  // namespace filemap::app
