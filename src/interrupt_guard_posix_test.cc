// The actions that deferInterruptsInGuards() installs, looked at in this
// process itself, for what a run cannot show in reasonable time: a line to
// a regular file that takes more than one write (over 2 GiB), which a
// handler that restarted calls could cut.
#include <signal.h>

#include <algorithm>
#include <vector>

#include "gtest/gtest.h"
#include "interrupt_guard.h"
#include "support/deferred_signals.h"
#include "support/kernel_action.h"

namespace {

// Every action as it was, put back when the test ends.
class SavedActions {
 public:
  SavedActions() {
    for (int number = 1; number <= SIGRTMAX; ++number) {
      struct sigaction action {};
      if (sigaction(number, nullptr, &action) == 0) {
        saved_.push_back({number, action});
      }
    }
    for (int i = 0; i < 2; ++i) {
      library_[i] = kernelActionOf(kLibrarySignals[i]);
    }
  }
  ~SavedActions() {
    for (const Saved& s : saved_) sigaction(s.number, &s.action, nullptr);
    for (int i = 0; i < 2; ++i) {
      kernelAction(kLibrarySignals[i], &library_[i], nullptr);
    }
  }
  SavedActions(const SavedActions&) = delete;
  SavedActions& operator=(const SavedActions&) = delete;

  const struct sigaction* before(int number) const {
    for (const Saved& s : saved_) {
      if (s.number == number) return &s.action;
    }
    return nullptr;
  }

 private:
  struct Saved {
    int number;
    struct sigaction action;
  };
  std::vector<Saved> saved_;
  KernelAction library_[2];
};

struct sigaction actionOf(int number) {
  struct sigaction action {};
  sigaction(number, nullptr, &action);
  return action;
}

bool isLibrarySignal(int number) {
  return std::ranges::find(kLibrarySignals, number) !=
         std::end(kLibrarySignals);
}

TEST(InterruptGuardPosix, InstallsAHandlerForEverySignalFromOutside) {
  SavedActions saved;
  // One that was ignored at start stays ignored: SIGUSR2, and one of 32
  // and 33, which the C library refuses, the other at its default.
  for (int ignoredOfTheTwo : kLibrarySignals) {
    SCOPED_TRACE(ignoredOfTheTwo);
    signal(SIGUSR2, SIG_IGN);
    const KernelAction ignored = ignoredAction();
    for (int number : kLibrarySignals) {
      const KernelAction atStart =
          number == ignoredOfTheTwo ? ignored : KernelAction{};
      ASSERT_TRUE(kernelAction(number, &atStart, nullptr));
    }
    deferInterruptsInGuards();
    for (int number : deferredSignals()) {
      SCOPED_TRACE(number);
      if (isLibrarySignal(number)) {
        // The same handler, flags and mask as every other, in the
        // kernel's own terms.
        EXPECT_TRUE(
            kernelActionOf(number) ==
            (number == ignoredOfTheTwo ? ignored : kernelActionOf(SIGTERM)));
        continue;
      }
      const struct sigaction action = actionOf(number);
      if (number == SIGUSR2) {
        EXPECT_EQ(action.sa_handler, SIG_IGN);
        continue;
      }
      EXPECT_NE(action.sa_handler, SIG_DFL);
      EXPECT_NE(action.sa_handler, SIG_IGN);
      // A write or a wait that it interrupts returns, so that the wait can
      // end; the handler stays for the next signal and is not entered
      // again while it runs.
      EXPECT_EQ(action.sa_flags & (SA_RESTART | SA_RESETHAND | SA_NODEFER), 0);
    }
  }
  // Ignored, so that the write fails instead of ending the program.
  EXPECT_EQ(actionOf(SIGPIPE).sa_handler, SIG_IGN);
  EXPECT_EQ(actionOf(SIGXFSZ).sa_handler, SIG_IGN);
  // The faults the program itself causes, and the signals whose default
  // does not end a process, are left as they were.
  for (int number :
       {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGCHLD,
        SIGCONT, SIGURG, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(number);
    ASSERT_NE(saved.before(number), nullptr);
    EXPECT_EQ(actionOf(number).sa_handler, saved.before(number)->sa_handler);
  }
}

}  // namespace
