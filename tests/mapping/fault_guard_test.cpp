#include "mapping/fault_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "cut_short_mapping.h"

namespace filemap::testing {
namespace {

constexpr int kEarlierHandlerRan = 42;

// A file of three pages cut to one: the second and third pages fault.
class FaultGuardTest : public ::testing::Test {
 protected:
  [[nodiscard]] char touch(std::size_t offset) const {
    return static_cast<const volatile char*>(mapping.view())[offset];
  }

  // Runs a read of the byte at `offset` with the guard set over the view's first `guarded` bytes.
  [[nodiscard]] const char* guarded_touch(std::size_t guarded, std::size_t offset) const {
    auto read = [this, offset]() noexcept { (void)touch(offset); };
    return read_guarded(mapping.view(), guarded, read);
  }

  TempFolder folder;
  const std::size_t page = page_size();
  const CutShortMapping mapping{folder, 3 * page, page};
};

void earlier_handler(int) {
  _exit(kEarlierHandlerRan);
}

void install_earlier_handler() {
  struct sigaction action {};
  action.sa_handler = earlier_handler;
  sigaction(SIGBUS, &action, nullptr);
}

// A child that hangs in a fault loop fails the test instead of spinning forever.
void limit_child() {
  alarm(20);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

TEST_F(FaultGuardTest, FaultInsideTheGuardedRangeEndsTheReadWithItsAddress) {
  EXPECT_EQ(guarded_touch(3 * page, 2 * page + 10), mapping.view() + 2 * page + 10);
  // Once more: the jump out of the handler must not leave SIGBUS blocked.
  EXPECT_EQ(guarded_touch(3 * page, page), mapping.view() + page);
  EXPECT_EQ(guarded_touch(3 * page, 10), nullptr);
}

TEST_F(FaultGuardTest, InstallsItselfAgainOverAHandlerInstalledLater) {
  EXPECT_EXIT(
      {
        limit_child();
        (void)guarded_touch(page, 0);
        install_earlier_handler();
        _exit(guarded_touch(3 * page, 2 * page) == mapping.view() + 2 * page ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

using FaultGuardDeathTest = FaultGuardTest;

TEST_F(FaultGuardDeathTest, FaultOutsideTheGuardedRangeGoesToTheEarlierHandler) {
  EXPECT_EXIT(
      {
        limit_child();
        install_earlier_handler();
        (void)guarded_touch(page, 2 * page);
        _exit(0);
      },
      ::testing::ExitedWithCode(kEarlierHandlerRan), "");
}

TEST_F(FaultGuardDeathTest, FaultAfterAGuardedReadGoesToTheEarlierHandler) {
  EXPECT_EXIT(
      {
        limit_child();
        install_earlier_handler();
        (void)guarded_touch(3 * page, 0);
        (void)touch(2 * page);
        _exit(0);
      },
      ::testing::ExitedWithCode(kEarlierHandlerRan), "");
}

// Sent by a process, with a payload that reads as an address inside the guarded range.
void send_sigbus_naming(const char* address) {
  siginfo_t info{};
  info.si_signo = SIGBUS;
  info.si_code = SI_QUEUE;
  info.si_addr = const_cast<char*>(address);
  syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGBUS, &info);
}

TEST_F(FaultGuardDeathTest, SentSignalDuringAGuardedReadIsNoFault) {
  EXPECT_EXIT(
      {
        limit_child();
        install_earlier_handler();
        auto read = [this]() noexcept { send_sigbus_naming(mapping.view() + page); };
        (void)read_guarded(mapping.view(), 3 * page, read);
        _exit(0);
      },
      ::testing::ExitedWithCode(kEarlierHandlerRan), "");
}

TEST_F(FaultGuardDeathTest, FaultOutsideAGuardStillKillsWithTheDefaultAction) {
  EXPECT_EXIT(
      {
        limit_child();
        signal(SIGBUS, SIG_DFL);
        (void)guarded_touch(3 * page, 0);
        (void)touch(2 * page);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace filemap::testing
