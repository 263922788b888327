// Long work on the memo's text done on a thread of its own while the main loop goes on: its
// result is taken on the main loop, and the window waits for it only when something needs it
// at once (finish_now) or when it closes.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace filemap::memo {

class Background {
 public:
  // Runs work(stop) on a new thread (on this one when no thread can be had; then the main loop
  // waits for it), then done(error) on the main loop: error is what work threw, if anything.
  // Work that sees `stop` set may end early by throwing or returning.
  Background(std::function<void(const std::atomic<bool>& stop)> work,
             std::function<void(std::exception_ptr error)> done);
  // Waits for the work to end, unasked to stop, and runs done here and now, unless it ran already.
  void finish_now();
  // Asks the work to stop and waits for its thread; done then never runs.
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace filemap::memo
