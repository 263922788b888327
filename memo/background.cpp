#include "memo/background.h"

#include <glib.h>

#include <system_error>
#include <utility>

#include "memo/barrier.h"
#include "memory/thread_priority.h"

namespace filemap::memo {

// What the thread and the main loop share; the main loop's idle outlives neither side's need.
struct Background::Shared {
  std::atomic<bool> stop{false};
  std::function<void(std::exception_ptr)> done;  // cleared when the owner goes
  std::exception_ptr error;
  Background* owner = nullptr;
};

namespace {

struct Delivery {
  std::shared_ptr<void> keep;
  std::function<void()> deliver;
};

// Hands `deliver` to the main loop; it runs there once, at the default priority, so that the
// result comes before idle redraw work queued behind it.
void post_to_main_loop(std::shared_ptr<void> keep, std::function<void()> deliver) {
  auto* delivery = new Delivery{std::move(keep), std::move(deliver)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        auto* const delivery = static_cast<Delivery*>(data);
        barrier("memo: background work done", [&] { delivery->deliver(); });
        return G_SOURCE_REMOVE;
      },
      delivery, +[](gpointer data) { delete static_cast<Delivery*>(data); });
}

}  // namespace

Background::Background(std::function<void(const std::atomic<bool>&)> work,
                       std::function<void(std::exception_ptr)> done)
    : shared_(std::make_shared<Shared>()) {
  shared_->done = std::move(done);
  shared_->owner = this;
  const auto run = [shared = shared_, work = std::move(work)]() noexcept {
    try {
      work(shared->stop);
    } catch (...) {
      shared->error = std::current_exception();
    }
    // The owner's thread may be joined only by its owner, who clears `done` before it joins: a
    // result that arrives after that finds nothing to run.
    post_to_main_loop(shared, [shared] {
      if (shared->owner == nullptr) {
        return;
      }
      Background& owner = *shared->owner;
      if (owner.thread_.joinable()) {
        owner.thread_.join();
      }
      shared->owner = nullptr;
      const auto done = std::move(shared->done);
      done(shared->error);
    });
  };
  try {
    // The work's own thread, and those it starts, give way to the window's.
    thread_ = std::thread([run] {
      memory::give_way_to_the_window();
      run();
    });
  } catch (const std::system_error&) {
    run();
  }
}

void Background::finish_now() {
  if (thread_.joinable()) {
    thread_.join();
  }
  // What the thread posted to the main loop then finds nothing left to run.
  if (shared_->owner == nullptr) {
    return;
  }
  shared_->owner = nullptr;
  const auto done = std::move(shared_->done);
  done(shared_->error);
}

Background::~Background() {
  shared_->stop = true;
  shared_->owner = nullptr;
  shared_->done = nullptr;
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace filemap::memo
