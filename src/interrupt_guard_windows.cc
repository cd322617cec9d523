// The console events that end a program from outside, handled on a thread
// of their own that the system starts for each event. The main thread and
// the handler meet through two atomic flags, so that a guard makes no
// system call; whichever of them sees the other's flag last ends the
// program.
#include <windows.h>

#include <atomic>

#include "interrupt_guard.h"

namespace {

std::atomic<bool> guarded{false};
std::atomic<int> events{0};

// As the system's own handler ends a program on Ctrl+C, so that the parent
// sees the usual status.
[[noreturn]] void endByEvent() { ExitProcess(STATUS_CONTROL_C_EXIT); }

BOOL WINAPI onEvent(DWORD) {
  // A second event while the first still waits ends the program at once:
  // the line may be stalled in a pipe whose reader has stopped, and a write
  // here waits for room without a word.
  if (events.fetch_add(1) > 0 || !guarded.load()) endByEvent();
  // The guard's end ends the program. The handler never returns: the
  // system's own handler would end the program with another status, or at
  // once for a closed console.
  for (;;) Sleep(INFINITE);
}

}  // namespace

// The system calls no handler for a Ctrl+C that the program was started
// with ignored, so an ignored Ctrl+C stays ignored.
void deferInterruptsInGuards() { SetConsoleCtrlHandler(onEvent, TRUE); }

InterruptGuard::InterruptGuard() { guarded.store(true); }

InterruptGuard::~InterruptGuard() {
  guarded.store(false);
  if (events.load() != 0) endByEvent();
}

// A write here waits until it has room, so none fails with EAGAIN and
// nothing calls this; the next write would wait as every write does.
bool waitForRoom(sys::Handle, bool) { return true; }
