// An interruption from outside never leaves part of a line in store.dat.
// On POSIX it is any signal whose default action ends the process, real-time
// ones included (32 and 33 too, which the C library keeps for itself), but
// for SIGKILL and SIGSTOP, which cannot be caught, the faults that only the
// program itself causes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
// SIGABRT), and SIGPIPE and SIGXFSZ, which are ignored; on Windows a
// console event (Ctrl+C, Ctrl+Break, the console closed, logoff, shutdown).
// The handler ends the program at once, as the interruption would have (by
// the same signal with its default action; by STATUS_CONTROL_C_EXIT),
// unless it arrives inside an InterruptGuard: then it takes effect when the
// guard ends, or earlier while the line waits for room (see waitForRoom()).
// What keeps a write to a regular file whole is the handler: the kernel
// stops such a write part-way only for a signal that is about to end the
// process, and a handled one does not end it. The guard matters for a line
// that takes more than one system call: a write the system took only in
// part (into a pipe, or up to a size limit) and the rest of it, or the cut
// back to whole lines after a failed write. A guard makes no system call.
#ifndef STUDREC_INTERRUPT_GUARD_H_
#define STUDREC_INTERRUPT_GUARD_H_

#include "system.h"

// Installs the handler for each of those interruptions that was not
// ignored at start (one that was stays ignored, as under nohup). On POSIX
// also ignores SIGPIPE and SIGXFSZ, so that a write to a pipe without a
// reader or past the file-size limit fails (EPIPE, EFBIG) instead of ending
// the program.
void deferInterruptsInGuards();

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// Waits inside a guard until `handle` can take more of a line (or has
// failed, which the next write tells), after a write that failed with
// EAGAIN. False when an interruption that arrived inside the guard ends
// the wait: at once while none of the line has gone out, so that the file
// still holds whole lines only; once `partOut`, at the second one, as a
// person presses Ctrl+C again for a line that cannot be finished. Where
// writes wait instead of failing with EAGAIN, as on Windows, nothing calls
// it, and a second interruption inside a guard ends the program at once.
bool waitForRoom(sys::Handle handle, bool partOut);

#endif  // STUDREC_INTERRUPT_GUARD_H_
