#include "mapping/fault_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <cstdint>
#include <mutex>

namespace filemap {
namespace {

struct Guard {
  std::uintptr_t begin;
  std::size_t length;
  sigjmp_buf jump;
  const char* volatile fault;
};

thread_local Guard* active_guard = nullptr;

std::mutex install_mutex;
struct sigaction previous_action {};  // what was installed before ours, SIG_DFL at first

void pass_on(int signo, siginfo_t* info, void* context) {
  if (previous_action.sa_handler == SIG_DFL || previous_action.sa_handler == SIG_IGN) {
    // The default action has to act by itself: a fault happens again when the faulting
    // instruction is retried on return; a signal sent by someone has to be sent again.
    sigaction(SIGBUS, &previous_action, nullptr);
    if (info->si_code <= 0) {
      raise(signo);
    }
  } else if (previous_action.sa_flags & SA_SIGINFO) {
    previous_action.sa_sigaction(signo, info, context);
  } else {
    previous_action.sa_handler(signo);
  }
}

void on_sigbus(int signo, siginfo_t* info, void* context) {
  Guard* guard = active_guard;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  // si_code > 0: raised by the kernel for a memory access, so si_addr is meaningful.
  if (guard != nullptr && info->si_code > 0 && address >= guard->begin &&
      address - guard->begin < guard->length) {
    guard->fault = static_cast<const char*>(info->si_addr);
    siglongjmp(guard->jump, 1);
  }
  pass_on(signo, info, context);
}

bool is_ours(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == on_sigbus;
}

// Checked on every guarded read rather than once, because a sanitizer runtime or a library may
// install its own SIGBUS action after ours; ours then goes over it and hands on what is not ours.
void install_handler() {
  std::lock_guard lock(install_mutex);
  struct sigaction current {};
  sigaction(SIGBUS, nullptr, &current);
  if (is_ours(current)) {
    return;
  }
  previous_action = current;
  struct sigaction ours {};
  ours.sa_sigaction = on_sigbus;
  ours.sa_flags = SA_SIGINFO;
  sigemptyset(&ours.sa_mask);
  sigaction(SIGBUS, &ours, nullptr);
}

}  // namespace

const char* run_guarded(const char* begin, std::size_t length, void (*read)(void*) noexcept,
                        void* context) {
  install_handler();
  Guard guard{reinterpret_cast<std::uintptr_t>(begin), length, {}, nullptr};
  Guard* const outer = active_guard;
  active_guard = &guard;
  // Saving the signal mask: the jump leaves the handler, which runs with SIGBUS blocked.
  if (sigsetjmp(guard.jump, 1) == 0) {
    read(context);
  }
  active_guard = outer;
  return guard.fault;
}

}  // namespace filemap
