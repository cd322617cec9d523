// What the files of the program tests' harness share, apart from their
// contract in run_program.h: the child process of a run, from fork to
// exec (child_process.cc); what a run's processes are doing, read from
// /proc (trace.cc); and the start that wine failed (wine_start.cc).
#ifndef STUDREC_TESTS_SUPPORT_RUN_INTERNALS_H_
#define STUDREC_TESTS_SUPPORT_RUN_INTERNALS_H_

#include <sys/types.h>

#include <chrono>
#include <string>

#include "support/run_program.h"
#include "support/wine_restart.h"

namespace harness {

using Clock = std::chrono::steady_clock;

// Throws, naming `what` and errno's error.
[[noreturn]] void die(const char* what);
// Milliseconds left until `deadline`, at least 0, as poll() takes them.
int remaining(Clock::time_point deadline);

// Ends `pid` and all that it started in its process group or session.
void killAll(pid_t pid);
// In a child, first: it is killed when the test process ends.
void dieWithParent(pid_t parent);
// Forks a child of a run in a process group of its own; 0 in the child.
pid_t forkRun();
// Waits for `pid` until `deadline`, then kills it; fills in its status,
// whether it dumped core, its peak memory and whether it timed out.
void reap(pid_t pid, Clock::time_point deadline, RunResult& result);
// In the child: the limits and the user that the options ask for.
void restrictChild(const RunOptions& options);
// In the child: the program's copy in its own directory, run as it is.
[[noreturn]] void execProgram(const std::string& dir,
                              const RunOptions& options = {});
// In the child: the descriptor `stream` on the file at `path`.
void openAs(int stream, const std::string& path, int flags);
// In the child: standard input from the regular file at `path`.
void stdinFrom(const std::string& path);
// In the child: standard input's open file non-blocking where asked.
void leaveInput(bool nonBlocking);

// The process below `root`, or `root` itself, that waits in a read of its
// standard input, found within `timeout`; -1 if none.
pid_t readerBelow(pid_t root, std::chrono::milliseconds timeout);

// What a start did to store.dat tells whether wine failed it.
using wine_restart::FileState;
using wine_restart::stateOf;
// Whether a start of the program that came to `start` may be made again
// should wine have failed it: only the tested program's, under wine.
bool mayStartAgain(bool tested, int start);
// Whether a run that has ended, with `result`, is a start that wine
// failed.
bool failedStart(const RunResult& result, const std::string& store,
                 const FileState& before);
// For Running: waits until the run at `pid` shows that the program runs
// or ends; true when it ended as a start that wine failed.
bool startFailed(pid_t pid, const std::string& outPath,
                 const std::string& errPath, const std::string& store,
                 const FileState& before);
// Says on the test's standard error that a start is made again.
void sayStartingAgain();

}  // namespace harness

#endif  // STUDREC_TESTS_SUPPORT_RUN_INTERNALS_H_
