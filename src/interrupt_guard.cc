#include "interrupt_guard.h"

#include <csignal>

namespace {

// A signal handler can only reach state of this kind.
volatile std::sig_atomic_t guarded = 0;
volatile std::sig_atomic_t pending = 0;

void endByInterrupt() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

}  // namespace

extern "C" {
static void onInterrupt(int) {
  if (guarded != 0) {
    pending = 1;
  } else {
    endByInterrupt();
  }
}
}

void deferInterruptsInGuards() {
  if (std::signal(SIGINT, onInterrupt) == SIG_IGN) {
    std::signal(SIGINT, SIG_IGN);
  }
}

InterruptGuard::InterruptGuard() { guarded = 1; }

InterruptGuard::~InterruptGuard() {
  guarded = 0;
  if (pending != 0) endByInterrupt();
}
