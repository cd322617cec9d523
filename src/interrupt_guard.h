// The signals that end a process from outside (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF) never leave part of
// a line in store.dat. The kernel stops a write part-way only for a signal
// that is about to end the process; a signal with a handler does not, so
// while a handler is installed every single write goes out whole. The
// handler ends the program at once, by the same signal with its default
// action, unless it arrives inside an InterruptGuard: then it takes effect
// when the guard ends. Deferring matters for a line that takes more than one
// system call (a short write, then the rest), and for the cut back to whole
// lines after a failed write. A guard makes no system call.
#ifndef STUDREC_INTERRUPT_GUARD_H_
#define STUDREC_INTERRUPT_GUARD_H_

// Installs the handler for each of those signals that was not ignored at
// start (one that was stays ignored, as under nohup). Ignores SIGPIPE and
// SIGXFSZ, so that a write to a pipe without a reader or past the file-size
// limit fails (EPIPE, EFBIG) instead of ending the program.
void deferInterruptsInGuards();

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

#endif  // STUDREC_INTERRUPT_GUARD_H_
