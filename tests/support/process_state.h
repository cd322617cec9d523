// Test support: what a process of a run is doing, as /proc shows it: the
// call it is in, whether it sleeps there or its tracer holds it there, and
// whether a signal sent to it is still to be taken. A test that must send
// a signal at a given moment waits for the state that marks the moment,
// not for a time, which a busy machine may stretch.
//
// The kernel numbers the calls as its own processor does, which a test
// run under an emulator does not: the emulator makes the calls for the
// program. callNumber() learns the number from a thread of this process
// that waits in the call.
#ifndef STUDREC_TESTS_SUPPORT_PROCESS_STATE_H_
#define STUDREC_TESTS_SUPPORT_PROCESS_STATE_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Calls a program waits in.
enum class Call { write, ppoll };

// The number under which /proc shows `call` here.
long callNumber(Call call);

// How a process is in a call: asleep in it, as while it waits; or held by
// its tracer at the call's start or end.
enum class In { asleep, held };

struct CallState {
  // /proc's letter for the process's state ('S' asleep, 't' held by its
  // tracer), or 0 where it has ended.
  char state = 0;
  // The call it is in, or -1 where it is in none or runs.
  long number = -1;
  // As this machine's kernel gives them, which may be wider than the
  // program's.
  std::vector<std::uint64_t> arguments;
};

// The state of the process `pid`, read so that the call and the letter
// belong together.
CallState callStateOf(pid_t pid);

// Whether the process is in the call numbered `number` as `how` says.
bool isIn(pid_t pid, long number, In how);

// Waits until it is; false where the process ends first or `timeout`
// passes.
bool waitUntilIn(pid_t pid, long number, In how,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));

// What /proc/PID/status says under `field` ("State:"), with the white
// space after the name taken off; empty where it says nothing.
std::string statusOf(pid_t pid, const std::string& field);

// Whether `signal` has been sent to the process and not yet taken.
bool isPending(pid_t pid, int signal);

#endif  // STUDREC_TESTS_SUPPORT_PROCESS_STATE_H_
