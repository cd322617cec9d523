// The signals that the program defers while it writes a line of store.dat:
// every signal that ends a process by default and comes from outside it.
// Spelled out here, the standard ones by name and then each real-time
// one from the kernel's first, 32 (32 and 33, which the C library keeps for
// its threads, lie below its SIGRTMIN), apart from the program's own rule,
// for the tests to compare with.
#ifndef STUDREC_TESTS_SUPPORT_DEFERRED_SIGNALS_H_
#define STUDREC_TESTS_SUPPORT_DEFERRED_SIGNALS_H_

#include <signal.h>

#include <vector>

inline std::vector<int> deferredSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                              SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int number = 32; number <= SIGRTMAX; ++number) {
    signals.push_back(number);
  }
  return signals;
}

#endif  // STUDREC_TESTS_SUPPORT_DEFERRED_SIGNALS_H_
