// The child process of a run, from fork to exec: its process group, its
// tie to the test process, its limits and user, its streams, and the
// program it runs; and its end, waited for or made.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/kernel_action.h"
#include "support/run_internals.h"
#include "support/send_signal.h"

namespace {

constexpr uid_t kNobody = 65534;

int statusOf(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

}  // namespace

namespace harness {

[[noreturn]] void die(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Ends `pid` and all that it started in its process group or session, such
// as the emulator's or a tracer's children. forkpty's child makes its
// session as it starts: until then there is no such group, and it is
// killed alone.
void killAll(pid_t pid) {
  if (!sendSignalToGroup(pid, SIGKILL) && errno == ESRCH) {
    sendSignal(pid, SIGKILL);
  }
}

// In a child, first: it is killed when the test process ends, however that
// ends, so that no run outlives a test that failed, timed out or was
// killed. The signal comes when the thread that forked ends; runs are
// started from the thread of the test. A parent that has already ended has
// handed the child to another process: the child ends now.
void dieWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) raise(SIGKILL);
}

// Forks a child of runProgram() or Running in a process group of its own,
// which killAll() ends with all that the run starts. Both sides make the
// group, so that it exists whichever runs first.
pid_t forkRun() {
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    setpgid(0, 0);
    dieWithParent(parent);
  } else {
    setpgid(pid, pid);
  }
  return pid;
}

// Waits for `pid` until `deadline`, then kills it; fills in its status,
// whether it dumped core, its peak memory and whether it timed out.
void reap(pid_t pid, Clock::time_point deadline, RunResult& result) {
  int wstatus = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(pid, &wstatus, WNOHANG, &usage);
    if (done < 0 && errno != EINTR) die("waitpid");
    if (done != pid && Clock::now() >= deadline) {
      result.timedOut = true;
      killAll(pid);
      done = wait4(pid, &wstatus, 0, &usage);
    }
    if (done == pid) {
      result.peakKiB = usage.ru_maxrss;
      result.status = statusOf(wstatus);
      result.coreDumped = WIFSIGNALED(wstatus) && WCOREDUMP(wstatus);
      return;
    }
    usleep(1000);
  }
}

// In the child: the limits and the user that the options ask for.
void restrictChild(const RunOptions& options) {
  if (options.memoryLimit != 0) {
    rlimit limit{options.memoryLimit, options.memoryLimit};
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.fileSizeLimit != 0) {
    rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.openFileLimit != 0) {
    rlimit limit{options.openFileLimit, options.openFileLimit};
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  rlimit core{0, RLIM_INFINITY};
  if (options.coreDumps) core.rlim_cur = RLIM_INFINITY;
  setrlimit(RLIMIT_CORE, &core);
  if (options.unprivileged && geteuid() == 0) {
    // A change of user clears the parent-death signal, so it is set again;
    // until then it holds, so the parent is still the one that forked.
    const pid_t parent = getppid();
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(124);
    dieWithParent(parent);
  }
}

// In the child: the program's copy in its own directory, run as it is.
[[noreturn]] void execProgram(const std::string& dir,
                              const RunOptions& options) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  // As a shell starts a program: no signal blocked, and none ignored but
  // the one the options name.
  for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
  // The C library refuses 32 and 33: the kernel sets them.
  for (int number : kLibrarySignals) {
    const KernelAction byDefault{};
    kernelAction(number, &byDefault, nullptr);
  }
  if (options.ignoredSignal != 0 &&
      signal(options.ignoredSignal, SIG_IGN) == SIG_ERR) {
    const KernelAction ignored = ignoredAction();
    kernelAction(options.ignoredSignal, &ignored, nullptr);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  if (options.blockedSignal != 0) sigaddset(&blocked, options.blockedSignal);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
  const bool tested = options.program.empty();
  std::string program =
      tested ? (std::filesystem::path(dir).parent_path() / "studrec").string()
             : options.program;
  std::vector<std::string> front = options.launcher;
#ifdef STUDREC_EMULATOR
  // A cross build's program runs under the emulator that runs the tests.
  if (tested) front.push_back(STUDREC_EMULATOR);
#endif
  std::vector<char*> argv;
  argv.reserve(front.size() + options.args.size() + 2);
  for (std::string& word : front) argv.push_back(word.data());
  argv.push_back(front.empty() ? const_cast<char*>("studrec") : program.data());
  for (const std::string& arg : options.args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  if (front.empty()) {
    execv(program.c_str(), argv.data());
  } else {
    execvp(argv[0], argv.data());
  }
  _exit(127);
}

// In the child: the descriptor `stream` on the file at `path`, opened with
// `flags` (and made with mode 0644 where they create it).
void openAs(int stream, const std::string& path, int flags) {
  int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) _exit(125);
  dup2(fd, stream);
  close(fd);
}

// In the child: standard input from the regular file at `path`.
void stdinFrom(const std::string& path) {
  openAs(STDIN_FILENO, path, O_RDONLY);
}

// In the child: standard input's open file non-blocking where `nonBlocking`.
void leaveInput(bool nonBlocking) {
  if (nonBlocking) {
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  }
}

int remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace harness
