#include <signal.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "gtest/gtest.h"
#include "support/send_signal.h"

namespace {

// Whether `pid`, given for a process or a group, names none that a test
// started; if so the test fails here.
bool refused(pid_t pid, int number, const char* what) {
  if (pid >= 2) return false;
  ADD_FAILURE() << "refused to send signal " << number << " to " << what << " "
                << pid << ": below 2 it names no process that a test "
                << "started";
  errno = EINVAL;
  return true;
}

// The parent of `pid`, as the fourth field of /proc/PID/stat gives it, after
// the name in parentheses that may hold any character; 0 where there is no
// such process.
pid_t parentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name = line.rfind(')');
  if (name == std::string::npos) return 0;
  std::istringstream fields(line.substr(name + 1));
  std::string state;
  pid_t parent = 0;
  fields >> state >> parent;
  return parent;
}

}  // namespace

bool sendSignal(pid_t pid, int number) {
  if (refused(pid, number, "pid")) return false;
  return kill(pid, number) == 0;
}

bool sendSignalToGroup(pid_t group, int number) {
  if (refused(group, number, "process group")) return false;
  return kill(-group, number) == 0;
}

bool isOrBelow(pid_t pid, pid_t ancestor) {
  // The first process's parent is 0.
  for (; pid > 0; pid = parentOf(pid)) {
    if (pid == ancestor) return true;
  }
  return false;
}

bool sendSignalBelow(pid_t ancestor, pid_t pid, int number) {
  if (refused(pid, number, "pid")) return false;
  if (ancestor < 2 || !isOrBelow(pid, ancestor)) {
    ADD_FAILURE() << "refused to send signal " << number << " to pid " << pid
                  << ": it is neither process " << ancestor
                  << ", which the test started, nor below it";
    errno = EINVAL;
    return false;
  }
  return kill(pid, number) == 0;
}
