#include <poll.h>
#include <signal.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>

#include "interrupt_guard.h"

namespace {

// The signals whose default action does not end the process (it ignores,
// stops or continues it), those that cannot be caught, the faults that only
// the program itself causes, after which it must not go on, and the two
// that stay ignored so that a write fails instead.
constexpr int kNotDeferred[] = {SIGCHLD, SIGCONT, SIGURG,  SIGWINCH, SIGTSTP,
                                SIGTTIN, SIGTTOU, SIGKILL, SIGSTOP,  SIGSEGV,
                                SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,  SIGSYS,
                                SIGABRT, SIGPIPE, SIGXFSZ};

bool isDeferred(int signal) {
  for (int other : kNotDeferred) {
    if (signal == other) return false;
  }
  return true;
}

// Every other signal, real-time ones included, ends the process by default
// and comes from outside it. The few below SIGRTMIN that the C library
// keeps for itself are refused by sigaddset, and stay out.
sigset_t deferredSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (isDeferred(signal)) sigaddset(&set, signal);
  }
  return set;
}

// Made before any handler is installed, and only read after.
sigset_t deferred;

// A signal handler can only reach state of this kind.
volatile std::sig_atomic_t guarded = 0;
// How many signals have come, and the first of them. A signal may come
// inside the handler of another, so the handler counts with one step that
// cannot be cut, and only the first arrival acts. Neither is cleared: once
// a signal has come inside a guard, the end of the guard ends the program.
std::atomic<int> arrivals{0};
std::atomic<int> first{0};
static_assert(std::atomic<int>::is_always_lock_free);

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No SA_RESTART: a wait that a deferred signal interrupts returns, so
  // that waitForRoom() can tell whether the signal ends it.
  action.sa_flags = 0;
  sigaction(signal, &action, nullptr);
}

// Ends the program as `signal` would have without the handler: with its
// default action, so the parent sees the same status (and a core where
// SIGQUIT dumps one). Inside the handler the signal is blocked; unblocking
// it delivers the raised one at once. Cold: it runs once at most, and the
// end of a guard, which every line passes, stays small enough to inline.
[[gnu::cold]] void endBy(int signal) {
  setAction(signal, SIG_DFL);
  raise(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

bool endsWait(bool partOut) {
  const int count = arrivals;
  return count != 0 && (!partOut || count > 1);
}

}  // namespace

extern "C" {
static void onSignal(int signal) {
  if (arrivals.fetch_add(1) != 0) return;
  first = signal;
  if (guarded == 0) endBy(signal);
}
}

void deferInterruptsInGuards() {
  deferred = deferredSignals();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&deferred, signal) != 1) continue;
    struct sigaction old {};
    // Looked at first, so that an ignored signal is never unignored. Only
    // a number that is no signal fails the look, and sigaddset refused
    // those.
    [[maybe_unused]] const int looked = sigaction(signal, nullptr, &old);
    assert(looked == 0);
    if (old.sa_handler != SIG_IGN) setAction(signal, onSignal);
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
  if (arrivals != 0) endBy(first);
}

bool waitForRoom(sys::Handle handle, bool partOut) {
  // The deferred signals are held back while the wait is decided on, and
  // let through only inside ppoll, so that one cannot slip in between the
  // look at what arrived and the wait.
  sigset_t old;
  sigprocmask(SIG_BLOCK, &deferred, &old);
  bool room = false;
  while (!room && !endsWait(partOut)) {
    pollfd ready{static_cast<int>(handle), POLLOUT, 0};
    room = ppoll(&ready, 1, nullptr, &old) > 0 || errno != EINTR;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return room;
}
