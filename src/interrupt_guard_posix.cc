#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstddef>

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
// and comes from outside it. The C library's calls refuse the two below
// SIGRTMIN, which are set apart below.
sigset_t deferredSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (isDeferred(signal)) sigaddset(&set, signal);
  }
  return set;
}

// 32 and 33, the kernel's first real-time signals, end a process by
// default too, but the C library keeps them for its threads (to cancel
// one, to tell every one of a change of user): its sigaction and sigaddset
// refuse them, and its sigprocmask leaves them out. It uses them only in a
// process of more than one thread, and the program has one: the kernel's
// own calls set them here.
constexpr int kLibrarySignals[] = {32, 33};

// The kernel's signal set as its calls take it: bit n - 1 for signal n, in
// unsigned longs, as many bits as the system has signals (64 on x86-64,
// i686 and s390x).
constexpr std::size_t kKernelSetSize = (_NSIG - 1) / 8;
constexpr int kWordBits = 8 * sizeof(unsigned long);
struct KernelSet {
  unsigned long words[kKernelSetSize / sizeof(unsigned long)];
};

void add(KernelSet& set, int signal) {
  set.words[(signal - 1) / kWordBits] |= 1UL << ((signal - 1) % kWordBits);
}

// The kernel's action for a signal, as its call gives it: not the C
// library's struct, and laid out differently on each system, so it is
// only copied, never looked into. Larger than it is anywhere; all zeros
// is the default action (SIG_DFL, no flags, nothing held back) on every
// system.
struct KernelAction {
  alignas(std::max_align_t) unsigned char bytes[64];
  bool operator==(const KernelAction&) const = default;
};

void kernelAction(int signal, const KernelAction* action, KernelAction* old) {
  [[maybe_unused]] const long set =
      syscall(SYS_rt_sigaction, signal, action, old, kKernelSetSize);
  assert(set == 0);
}

void kernelMask(int how, const KernelSet* set, KernelSet* old) {
  [[maybe_unused]] const long masked =
      syscall(SYS_rt_sigprocmask, how, set, old, kKernelSetSize);
  assert(masked == 0);
}

// The deferred signals, with the two that the C library keeps, in the
// kernel's set: made before any handler is installed, and only read after.
KernelSet held;

// A signal handler can only reach state of this kind.
volatile std::sig_atomic_t guarded = 0;
// How many signals have come, and the first of them. 32 and 33 can come
// inside the handler of another signal (the C library's mask cannot hold
// them back), so the handler counts with one step that cannot be cut, and
// only the first arrival acts. Neither is cleared: once a signal has come
// inside a guard, the end of the guard ends the program.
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
// SIGQUIT dumps one). Inside the handler the signal is blocked. The
// kernel's own calls, which take every signal alike, 32 and 33 too, where
// the C library's refuse those two. Cold: it runs once at most, and the
// end of a guard, which every line passes, stays small enough to inline.
[[gnu::cold]] void endBy(int signal) {
  const KernelAction byDefault{};
  kernelAction(signal, &byDefault, nullptr);
  KernelSet only{};
  add(only, signal);
  kernelMask(SIG_UNBLOCK, &only, nullptr);
  // Unblocked, it ends the process before kill returns.
  kill(getpid(), signal);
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
  const sigset_t deferred = deferredSignals();
  held = KernelSet{};
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (sigismember(&deferred, signal) != 1) continue;
    add(held, signal);
    struct sigaction old {};
    // Looked at first, so that an ignored signal is never unignored. Only
    // a number that is no signal fails the look, and sigaddset refused
    // those.
    [[maybe_unused]] const int looked = sigaction(signal, nullptr, &old);
    assert(looked == 0);
    if (old.sa_handler != SIG_IGN) setAction(signal, onSignal);
  }
  // The handler's action for 32 and 33 is copied from one that the C
  // library made, since what it adds (flags, and on some systems the code
  // that a handler returns through) is its own. SIGPIPE lends it, held
  // back meanwhile, so that one sent then is dropped once it is ignored.
  sigset_t pipeOnly;
  sigset_t mask;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeOnly, &mask);
  setAction(SIGPIPE, onSignal);
  KernelAction handler{};
  kernelAction(SIGPIPE, nullptr, &handler);
  setAction(SIGPIPE, SIG_IGN);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  for (int signal : kLibrarySignals) {
    add(held, signal);
    // The handler goes only where the action is the default: a program
    // starts with each at the default or ignored (a start resets every
    // other action), and the C library of a process with one thread
    // touches neither.
    KernelAction before{};
    kernelAction(signal, nullptr, &before);
    if (before == KernelAction{}) kernelAction(signal, &handler, nullptr);
  }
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
  // look at what arrived and the wait. The kernel's calls, as the C
  // library's would not hold back 32 and 33.
  KernelSet old{};
  kernelMask(SIG_BLOCK, &held, &old);
  bool room = false;
  while (!room && !endsWait(partOut)) {
    pollfd ready{static_cast<int>(handle), POLLOUT, 0};
    room = syscall(SYS_ppoll, &ready, 1, nullptr, &old, kKernelSetSize) > 0 ||
           errno != EINTR;
  }
  kernelMask(SIG_SETMASK, &old, nullptr);
  return room;
}
