// What a run's processes are doing, read from /proc, and strace, which
// traces the calls that the program makes or makes them fail.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_internals.h"
#include "support/run_program.h"

namespace harness {

// The process below `root`, or `root` itself, that waits in a read of its
// standard input, found within `timeout`; -1 if none. The kernel numbers
// its calls as its own processor does, which a test run under an emulator
// does not: the number is taken from this process's own read of what it
// is doing.
pid_t readerBelow(pid_t root, std::chrono::milliseconds timeout) {
  std::ifstream self("/proc/self/syscall");
  std::string read;
  self >> read;
  const std::string reading = read + " 0x0 ";
  Clock::time_point deadline = Clock::now() + timeout;
  do {
    std::vector<std::string> pids = {std::to_string(root)};
    for (std::size_t i = 0; i < pids.size(); ++i) {
      std::ifstream syscall("/proc/" + pids[i] + "/syscall");
      std::string state;
      std::getline(syscall, state);
      if (state.starts_with(reading)) return std::stoi(pids[i]);
      std::ifstream children("/proc/" + pids[i] + "/task/" + pids[i] +
                             "/children");
      for (std::string child; children >> child;) pids.push_back(child);
    }
    usleep(1000);
  } while (Clock::now() < deadline);
  return -1;
}

}  // namespace harness

bool haveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

std::vector<std::string> traced(const std::string& trace,
                                const std::string& calls,
                                const std::string& inject,
                                const std::string& path) {
  // LeakSanitizer, where the program is built with it, cannot run under a
  // tracer.
  std::vector<std::string> launcher = {
      "strace",
      "-f",
      "--quiet=attach,personality,exit,path-resolution",
      "-E",
      "ASAN_OPTIONS=detect_leaks=0",
      "-o",
      trace,
      "-e",
      "trace=" + calls};
  if (!inject.empty()) {
    launcher.emplace_back("-e");
    launcher.push_back("inject=" + inject);
  }
  if (!path.empty()) {
    launcher.emplace_back("-P");
    launcher.push_back(path);
  }
  return launcher;
}

std::vector<std::string> tracedCalls(const std::string& trace) {
  std::ifstream in(trace);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    line.erase(0, line.find_first_not_of("0123456789 "));
    calls.push_back(line.substr(0, line.find_first_of(",)") + 1));
  }
  return calls;
}
