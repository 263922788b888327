// Clicks that come while the memo's text is not whole wait, and run in the order they came once
// it is: each button's work then sees the text it would have seen had it waited itself.
#pragma once

#include <deque>
#include <functional>

#include "memo/memo.h"

namespace Gtk {
class Window;
}  // namespace Gtk

namespace filemap::app {

class ClickQueue {
 public:
  ClickQueue(Gtk::Window& form, memo::TMemo& memo);
  ~ClickQueue();
  ClickQueue(const ClickQueue&) = delete;
  ClickQueue& operator=(const ClickQueue&) = delete;

  // Runs the handler now, as a click runs it, or once the clicks before it have run and the
  // memo is not busy.
  void click(std::function<void()> handler);

 private:
  void run_waiting();

  Gtk::Window& form_;
  memo::TMemo& memo_;
  std::deque<std::function<void()>> waiting_;
  sigc::connection work_ended_;
};

}  // namespace filemap::app
