// How a console event's handler, on a thread of its own, and the guard of
// a line, on the main thread, agree on when the run ends: a flag and a
// count, and the three decisions that read them. It makes no system call;
// interrupt_guard_windows.cc ends the run wherever a decision says so.
// Atomic is std::atomic but in the test, which runs every interleaving of
// the two threads' steps.
//
// Why no order of the two lets part of a line out: the handler counts the
// event, then looks for a guard; a guard sets its flag, then looks at the
// count. All four operations are sequentially consistent, so they fall in
// one order. A handler that finds no guard counted the event before any
// later guard set its flag, so that guard's look sees the count and the
// run ends before its line starts. A handler that finds a guard leaves
// the end to it (it returns, or waits where the system would end the
// program on its return); that guard's end clears the flag after the
// handler's look, then sees the count and ends the run, its line whole. A
// guard that no event met lets the run go on. A second event ends the run
// at once, guard or not: the line may be held up in a pipe whose reader
// has stopped, and then it could never be finished.
#ifndef STUDREC_INTERRUPT_HANDSHAKE_H_
#define STUDREC_INTERRUPT_HANDSHAKE_H_

#include <atomic>

template <template <typename> class Atomic = std::atomic>
class InterruptHandshake {
 public:
  // An event has arrived: true when it ends the run now, false when the
  // guard under way ends it at its end.
  bool eventEndsRunNow() {
    return events_.fetch_add(1) > 0 || !guarded_.load();
  }
  // A guard starts: true when an event has arrived already, so that the
  // run ends before its line does.
  bool guardStartEndsRun() {
    guarded_.store(true);
    return events_.load() != 0;
  }
  // A guard ends, its line whole: true when an event arrived meanwhile.
  bool guardEndEndsRun() {
    guarded_.store(false);
    return events_.load() != 0;
  }

 private:
  Atomic<bool> guarded_{false};
  Atomic<int> events_{0};
};

#endif  // STUDREC_INTERRUPT_HANDSHAKE_H_
