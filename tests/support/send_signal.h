// Test support: the one way the tests signal a process. A pid, or a
// process group, below 2 names no process that a test started: kill()
// takes -1 for every process the caller may signal, 0 for the caller's own
// group, and 1 is the system's first process. Given one, these fail the
// test with a line that names it, and send nothing. A pid learnt from /proc
// or from a tracer is signalled only where it is a process the test
// started or below one.
#ifndef STUDREC_TESTS_SUPPORT_SEND_SIGNAL_H_
#define STUDREC_TESTS_SUPPORT_SEND_SIGNAL_H_

#include <sys/types.h>

// Sends signal `number` to the process `pid`, as kill(pid, number) does;
// false where it was not sent, with errno set (EINVAL where refused).
bool sendSignal(pid_t pid, int number);

// Sends it to every process of the group `group`, as kill(-group, number)
// does; false where it was not sent, with errno set (EINVAL where refused).
bool sendSignalToGroup(pid_t group, int number);

// Whether the process `pid` is `ancestor` or below it, by the parent that
// /proc gives each process.
bool isOrBelow(pid_t pid, pid_t ancestor);

// Sends signal `number` to `pid` where it is `ancestor` or below it, as
// for a pid learnt from /proc or from a tracer; else fails the test, with a
// line that names both, and sends nothing. False where it was not sent.
bool sendSignalBelow(pid_t ancestor, pid_t pid, int number);

#endif  // STUDREC_TESTS_SUPPORT_SEND_SIGNAL_H_
