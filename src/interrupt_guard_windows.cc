// The console events that end a program from outside, handled on a thread
// of their own that the system starts for each event. The main thread and
// the handler meet through the handshake of interrupt_handshake.h, so that
// a guard makes no system call.
#include <windows.h>

#include "interrupt_guard.h"
#include "interrupt_handshake.h"

namespace {

constinit InterruptHandshake<> handshake;

// As the system's own handler ends a program on Ctrl+C, so that the parent
// sees the usual status.
[[noreturn]] void endByEvent() { ExitProcess(STATUS_CONTROL_C_EXIT); }

BOOL WINAPI onEvent(DWORD) {
  // A second event while the first still waits ends the program at once:
  // the line may be stalled in a pipe whose reader has stopped, and a write
  // here waits for room without a word.
  if (handshake.eventEndsRunNow()) endByEvent();
  // The guard's end ends the program. The handler never returns: the
  // system's own handler would end the program with another status, or at
  // once for a closed console.
  for (;;) Sleep(INFINITE);
}

}  // namespace

// The system calls no handler for a Ctrl+C that the program was started
// with ignored, so an ignored Ctrl+C stays ignored.
void deferInterruptsInGuards() { SetConsoleCtrlHandler(onEvent, TRUE); }

// An event that came just before the guard may have found no guard and be
// on its way to end the program: the line must not start.
InterruptGuard::InterruptGuard() {
  if (handshake.guardStartEndsRun()) endByEvent();
}

InterruptGuard::~InterruptGuard() {
  if (handshake.guardEndEndsRun()) endByEvent();
}

// A write here waits until it has room, so none fails with EAGAIN and
// nothing calls this; the next write would wait as every write does.
bool waitForRoom(sys::Handle, bool) { return true; }
