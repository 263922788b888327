#include "memory/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace filemap::memory {

namespace {

// Ten steps below the window: about a tenth of its share of a core that both want.
constexpr int kStepsBelowTheWindow = 10;
constexpr int kLowest = 19;

}  // namespace

void give_way_to_the_window() {
  const auto self = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno != 0) {
    return;
  }
  // Only advice: where it is refused, the work runs as it did.
  (void)setpriority(PRIO_PROCESS, self, std::min(nice + kStepsBelowTheWindow, kLowest));
}

}  // namespace filemap::memory
