#include "interrupt_guard.h"

#include <signal.h>

#include <atomic>
#include <csignal>

namespace {

constexpr int kDeferred[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                             SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

// A signal handler can only reach state of this kind.
volatile std::sig_atomic_t guarded = 0;
// The first signal that arrived inside a guard, or 0.
volatile std::sig_atomic_t pending = 0;

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A read that a deferred signal interrupts goes on.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

// Ends the program as `signal` would have without the handler: with its
// default action, so the parent sees the same status (and a core where
// SIGQUIT dumps one). Inside the handler the signal is blocked; unblocking
// it delivers the raised one at once.
void endBy(int signal) {
  setAction(signal, SIG_DFL);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

}  // namespace

extern "C" {
static void onSignal(int signal) {
  if (guarded != 0) {
    if (pending == 0) pending = signal;
  } else {
    endBy(signal);
  }
}
}

void deferInterruptsInGuards() {
  for (int signal : kDeferred) {
    struct sigaction old {};
    // Looked at first, so that an ignored signal is never unignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      setAction(signal, onSignal);
    }
  }
  setAction(SIGPIPE, SIG_IGN);
  setAction(SIGXFSZ, SIG_IGN);
}

// The fences keep the compiler from moving the guard's writes across the
// writes to the file that it guards.
InterruptGuard::InterruptGuard() {
  guarded = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

InterruptGuard::~InterruptGuard() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  guarded = 0;
  if (pending != 0) endBy(pending);
}
