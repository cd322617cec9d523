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

BOOL WINAPI onEvent(DWORD event) {
  // A second event while the first still waits ends the program at once:
  // the line may be stalled in a pipe whose reader has stopped, and a write
  // here waits for room without a word.
  if (handshake.eventEndsRunNow()) endByEvent();
  // The guard's end ends the program. After Ctrl+C or Ctrl+Break the
  // handler returns, the event handled, so that a second one still
  // reaches the program: under wine the events after a handler that does
  // not return wait behind it. After the others the system ends the
  // program once the handler returns, whatever it says, so it waits.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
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
