// Ctrl+C ends the program at once, but never in the middle of a write to
// store.dat: the kernel cuts a write short where it crosses into a new page
// of the file when a signal that ends the program arrives, which would leave
// part of a line behind. A SIGINT that arrives inside an InterruptGuard takes
// effect when the guard ends.
#ifndef STUDREC_INTERRUPT_GUARD_H_
#define STUDREC_INTERRUPT_GUARD_H_

// Installs the handler; SIGINT stays ignored if it was.
void deferInterruptsInGuards();

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

#endif  // STUDREC_INTERRUPT_GUARD_H_
