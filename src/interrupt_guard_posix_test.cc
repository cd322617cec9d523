// The actions that deferInterruptsInGuards() installs, looked at in this
// process itself, for what a run cannot show in reasonable time: a line to
// a regular file that takes more than one write (over 2 GiB), which a
// handler that restarted calls could cut.
#include <signal.h>

#include <vector>

#include "gtest/gtest.h"
#include "interrupt_guard.h"
#include "support/deferred_signals.h"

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
  }
  ~SavedActions() {
    for (const Saved& s : saved_) sigaction(s.number, &s.action, nullptr);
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
};

struct sigaction actionOf(int number) {
  struct sigaction action {};
  sigaction(number, nullptr, &action);
  return action;
}

TEST(InterruptGuardPosix, InstallsAHandlerForEverySignalFromOutside) {
  SavedActions saved;
  // One that was ignored at start stays ignored.
  signal(SIGUSR2, SIG_IGN);
  deferInterruptsInGuards();
  for (int number : deferredSignals()) {
    SCOPED_TRACE(number);
    const struct sigaction action = actionOf(number);
    if (number == SIGUSR2) {
      EXPECT_EQ(action.sa_handler, SIG_IGN);
      continue;
    }
    EXPECT_NE(action.sa_handler, SIG_DFL);
    EXPECT_NE(action.sa_handler, SIG_IGN);
    // A write or a wait that it interrupts returns, so that the wait can
    // end; the handler stays for the next signal and is not entered again
    // while it runs.
    EXPECT_EQ(action.sa_flags & (SA_RESTART | SA_RESETHAND | SA_NODEFER), 0);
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
