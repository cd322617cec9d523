#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "support/send_signal.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t kNobody = 65534;

[[noreturn]] void die(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

int statusOf(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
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
                              const RunOptions& options = {}) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  // As a shell starts a program: no signal blocked, and none ignored but
  // the one the options name.
  for (int number = 1; number < NSIG; ++number) signal(number, SIG_DFL);
  if (options.ignoredSignal != 0) signal(options.ignoredSignal, SIG_IGN);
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

int remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

#ifdef STUDREC_WINDOWS_PROGRAM
// In the child: standard input, output and error on the null device.
void nullStreams() {
  int null = open("/dev/null", O_RDWR);
  if (null < 0) _exit(125);
  for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
  close(null);
}

// Runs `argv` with no streams of its own and waits for it: true when it
// succeeded.
bool runQuietly(std::vector<std::string> argv) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    nullStreams();
    std::vector<char*> words;
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);
    execvp(words[0], words.data());
    _exit(127);
  }
  int wstatus = 0;
  return waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) &&
         WEXITSTATUS(wstatus) == 0;
}
#endif

// Now and then wine fails to start a program at all: it ends with status
// 1 before the program runs, so not a byte is written and store.dat is as
// it was. Such a start of the tested program is made again, at most
// twice, with a line on the test's standard error; any other end stands.
#ifdef STUDREC_WINDOWS_PROGRAM
constexpr bool kUnderWine = true;
#else
constexpr bool kUnderWine = false;
#endif
constexpr int kStarts = 3;

void sayStartingAgain() {
  std::cerr << "wine did not start studrec.exe: starting it again\n";
}

// What a run may have done to a file: made it, replaced it, written it.
struct FileState {
  bool there = false;
  ino_t inode = 0;
  off_t size = 0;
  long changed = 0, changedNs = 0;
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// For Running: waits until the run at `pid` shows that the program runs
// (a byte in its output files, store.dat locked or not as it was) or
// ends, for at most 20 s. True when it ended as a start that wine failed;
// it is left to be reaped.
bool startFailed(pid_t pid, const std::string& outPath,
                 const std::string& errPath, const std::string& store,
                 const FileState& before) {
  auto runs = [&] {
    return stateOf(outPath).size != 0 || stateOf(errPath).size != 0 ||
           stateOf(store) != before || lockHeld(store);
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info,
               WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return info.si_code == CLD_EXITED && info.si_status == 1 && !runs();
    }
    if (runs()) return false;
    usleep(1000);
  }
  return false;
}

}  // namespace

bool lockHeld(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock held {};
  held.l_type = F_WRLCK;
  held.l_whence = SEEK_SET;
  held.l_start = static_cast<off_t>((std::uint64_t{1} << 63) - 2);
  held.l_len = 1;
  const bool locked =
      fcntl(fd, F_OFD_GETLK, &held) == 0 && held.l_type != F_UNLCK;
  close(fd);
  return locked;
}

std::string errorLines(std::string written) {
#ifdef STUDREC_WINDOWS_PROGRAM
  std::string lines;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\r' && i + 1 < written.size() &&
        written[i + 1] == '\n') {
      continue;
    }
    if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r')) {
      lines += "\\n";
    } else {
      lines += written[i];
    }
  }
  return lines;
#else
  return written;
#endif
}

int statusAfter(int signal) {
#ifdef STUDREC_WINDOWS_PROGRAM
  // STATUS_CONTROL_C_EXIT is 0xC000013A.
  if (signal == SIGINT) return 0x3a;
#endif
  return 128 + signal;
}

bool emulatorSeesOwnMounts() {
#ifdef STUDREC_WINDOWS_PROGRAM
  // The server is found by the prefix's device and inode, which the
  // overlay changes; what the server writes stays in the overlay.
  const char* prefix = std::getenv("WINEPREFIX");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string wine = prefix ? prefix : home + "/.wine";
  std::string scratch =
      std::filesystem::temp_directory_path() / "studrec-wine.XXXXXX";
  if (mkdtemp(scratch.data()) == nullptr ||
      mount("studrec-wine", scratch.c_str(), "tmpfs", 0, nullptr) != 0) {
    return false;
  }
  std::filesystem::create_directory(scratch + "/upper");
  std::filesystem::create_directory(scratch + "/work");
  const std::string layers = "lowerdir=" + wine + ",upperdir=" + scratch +
                             "/upper,workdir=" + scratch + "/work";
  if (mount("overlay", wine.c_str(), "overlay", 0, layers.c_str()) != 0) {
    return false;
  }
  // Kept alive for the test process, and started with its streams on the
  // null device: the first program of a server starts wine's own services,
  // which would keep that program's standard error, and a test would wait
  // for it to end.
  if (!runQuietly({"wineserver", "-p"})) return false;
  std::atexit([] { runQuietly({"wineserver", "-k"}); });
  return runQuietly({STUDREC_EMULATOR, "cmd", "/c", "exit"});
#else
  return true;
#endif
}

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path() / "studrec.XXXXXX";
  if (mkdtemp(base.data()) == nullptr) die("mkdtemp");
  // The run's directory sits inside, beside a private copy of the program
  // that an unprivileged user may run.
  std::filesystem::path root = base;
  std::filesystem::create_directory(root / "run");
  std::filesystem::copy_file(STUDREC_PATH, root / "studrec");
  chmod(base.c_str(), 0755);
  chmod((root / "run").c_str(), 0777);
  chmod((root / "studrec").c_str(), 0755);
  path_ = root / "run";
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::path root = std::filesystem::path(path_).parent_path();
  // A test may have left a folder without write permission behind.
  std::filesystem::permissions(path_, std::filesystem::perms::all, ignored);
  std::filesystem::remove_all(root, ignored);
}

std::string TempDir::read(const std::string& name) const {
  // Not through a link: /dev/full reads as endless zeros.
  if (!std::filesystem::is_regular_file(
          std::filesystem::symlink_status(file(name)))) {
    return "<missing>";
  }
  std::ifstream in(file(name), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempDir::waitFor(const std::string& name, const std::string& content,
                      std::chrono::milliseconds timeout) const {
  Clock::time_point deadline = Clock::now() + timeout;
  while (read(name) != content) {
    if (Clock::now() >= deadline) return false;
    usleep(1000);
  }
  return true;
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream(file(name), std::ios::binary) << content;
}

namespace {

// One start of the program, for runProgram().
RunResult runOnce(const TempDir& dir, const RunOptions& options) {
  std::string inputPath =
      std::filesystem::path(dir.path()).parent_path() / "input";
  if (!options.inputPath.empty()) {
    inputPath = options.inputPath;
  } else if (options.from == Stdin::file) {
    std::ofstream(inputPath, std::ios::binary) << options.input;
  } else if (options.from == Stdin::directory) {
    std::filesystem::create_directory(inputPath);
  }
  int toChild[2], outPipe[2], errPipe[2], unread[2];
  if (pipe(toChild) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0 ||
      pipe(unread) != 0) {
    die("pipe");
  }
  // A pipe whose reader has gone before the program starts.
  close(unread[0]);
  pid_t pid = forkRun();
  if (pid == 0) {
    if (options.from == Stdin::pipe) {
      dup2(toChild[0], STDIN_FILENO);
    } else if (options.from == Stdin::closed) {
      close(STDIN_FILENO);
    } else {
      stdinFrom(inputPath);
    }
    leaveInput(options.nonBlockingInput);
    if (options.to == Stdout::full) {
      openAs(STDOUT_FILENO, "/dev/full", O_WRONLY);
    } else if (options.to == Stdout::brokenPipe) {
      dup2(unread[1], STDOUT_FILENO);
    } else {
      dup2(outPipe[1], STDOUT_FILENO);
    }
    dup2(errPipe[1], STDERR_FILENO);
    if (!options.outFile.empty()) {
      openAs(STDOUT_FILENO, dir.file(options.outFile),
             O_WRONLY | O_CREAT | (options.appendOut ? O_APPEND : O_TRUNC));
    }
    if (!options.errFile.empty()) {
      openAs(STDERR_FILENO, dir.file(options.errFile),
             O_WRONLY | O_CREAT | O_TRUNC);
    }
    for (int fd = 3; fd < 64; ++fd) close(fd);
    restrictChild(options);
    if (options.to == Stdout::closed) close(STDOUT_FILENO);
    if (options.errClosed) close(STDERR_FILENO);
    execProgram(dir.path(), options);
  }
  close(toChild[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  close(unread[1]);
  bool writing = options.from == Stdin::pipe && !options.input.empty();
  if (writing) {
    fcntl(toChild[1], F_SETFL, O_NONBLOCK);
  } else {
    close(toChild[1]);
  }
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  Clock::time_point deadline = Clock::now() + options.timeout;
  std::size_t sent = 0;
  bool outOpen = true, errOpen = true;
  while ((outOpen || errOpen) && Clock::now() < deadline) {
    pollfd fds[3] = {{outPipe[0], POLLIN, 0},
                     {errPipe[0], POLLIN, 0},
                     {writing ? toChild[1] : -1, POLLOUT, 0}};
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    if (poll(fds, 3, remaining(deadline)) < 0 && errno != EINTR) die("poll");
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, n);
      } else if (n == 0 || errno != EINTR) {
        (i == 0 ? outOpen : errOpen) = false;
      }
    }
    if (writing && fds[2].revents != 0) {
      ssize_t n = write(toChild[1], options.input.data() + sent,
                        options.input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) ||
          sent == options.input.size()) {
        writing = false;
        close(toChild[1]);
      }
    }
  }
  if (writing) close(toChild[1]);
  close(outPipe[0]);
  close(errPipe[0]);
  reap(pid, deadline, result);
  if (options.program.empty()) result.err = errorLines(result.err);
  return result;
}

}  // namespace

RunResult runProgram(const TempDir& dir, const RunOptions& options) {
  const std::string store = dir.file("store.dat");
  for (int start = 1;; ++start) {
    const FileState before = stateOf(store);
    RunResult result = runOnce(dir, options);
    if (!kUnderWine || !options.program.empty() || start == kStarts ||
        result.status != 1 || !result.out.empty() || !result.err.empty() ||
        stateOf(store) != before) {
      return result;
    }
    sayStartingAgain();
  }
}

Running::Running(const TempDir& dir, const RunOptions& options)
    : tested_(options.program.empty()) {
  const std::string store = dir.file("store.dat");
  for (int start = 1;; ++start) {
    const FileState before = stateOf(store);
    launch(dir, options);
    if (!kUnderWine || !tested_ || start == kStarts ||
        !startFailed(pid_, outPath_, errPath_, store, before)) {
      return;
    }
    closeInput();
    waitpid(pid_, nullptr, 0);
    sayStartingAgain();
  }
}

void Running::launch(const TempDir& dir, const RunOptions& options) {
  std::filesystem::path root = std::filesystem::path(dir.path()).parent_path();
  outPath_ = root / "out";
  errPath_ = root / "err";
  int toChild[2];
  if (pipe(toChild) != 0) die("pipe");
  pid_ = forkRun();
  if (pid_ == 0) {
    int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(125);
    if (options.inputPath.empty()) {
      dup2(toChild[0], STDIN_FILENO);
    } else {
      stdinFrom(options.inputPath);
    }
    leaveInput(options.nonBlockingInput);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    restrictChild(options);
    execProgram(dir.path(), options);
  }
  close(toChild[0]);
  input_ = toChild[1];
  fcntl(input_, F_SETFL, O_NONBLOCK);
  ::signal(SIGPIPE, SIG_IGN);
}

Running::~Running() {
  closeInput();
  if (pid_ > 0) {
    killAll(pid_);
    waitpid(pid_, nullptr, 0);
  }
}

bool Running::send(std::string_view text, std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (!text.empty() && input_ >= 0) {
    pollfd fd{input_, POLLOUT, 0};
    if (poll(&fd, 1, remaining(deadline)) < 0 && errno != EINTR) die("poll");
    ssize_t n = write(input_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else if (remaining(deadline) == 0) {
      return false;
    }
  }
  return text.empty();
}

void Running::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void Running::signal(int number) { sendSignal(pid_, number); }

pid_t Running::waitUntilReading(std::chrono::milliseconds timeout) const {
  return readerBelow(pid_, timeout);
}

RunResult Running::finish(std::chrono::milliseconds timeout) {
  closeInput();
  RunResult result;
  reap(pid_, Clock::now() + timeout, result);
  pid_ = -1;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  };
  result.out = slurp(outPath_);
  result.err = slurp(errPath_);
  if (tested_) result.err = errorLines(result.err);
  return result;
}

Terminal::Terminal(const TempDir& dir, const TerminalOptions& options) {
  int errEnds[2] = {-1, -1};
  if (options.err == Stderr::pipe && pipe(errEnds) != 0) die("pipe");
  if (options.err == Stderr::otherTerminal &&
      openpty(&errEnds[0], &errEnds[1], nullptr, nullptr, nullptr) != 0) {
    die("openpty");
  }
  // What the child takes as standard input, where it is not the terminal
  // or a file.
  int childInput = -1;
  const std::string inputPath =
      std::filesystem::path(dir.path()).parent_path() / "terminal-input";
  if (options.in == TerminalInput::file) {
    std::ofstream(inputPath, std::ios::binary) << options.input;
  } else if (options.in == TerminalInput::pipe) {
    int ends[2];
    // Small enough for the pipe's buffer, so it is written at once.
    if (pipe(ends) != 0 ||
        write(ends[1], options.input.data(), options.input.size()) !=
            static_cast<ssize_t>(options.input.size())) {
      die("pipe");
    }
    close(ends[1]);
    childInput = ends[0];
  } else if (options.in == TerminalInput::otherTerminal &&
             openpty(&otherMaster_, &childInput, nullptr, nullptr, nullptr) !=
                 0) {
    die("openpty");
  }
  const pid_t parent = getpid();
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ < 0) die("forkpty");
  if (pid_ == 0) {
    dieWithParent(parent);
    if (errEnds[1] >= 0) dup2(errEnds[1], STDERR_FILENO);
    if (options.echoOff) {
      termios modes;
      tcgetattr(STDIN_FILENO, &modes);
      modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    if (options.in == TerminalInput::devTty) {
      openAs(STDIN_FILENO, "/dev/tty", O_RDONLY);
    } else if (options.in == TerminalInput::file) {
      stdinFrom(inputPath);
    } else if (childInput >= 0) {
      dup2(childInput, STDIN_FILENO);
    }
    if (options.outByName) openAs(STDOUT_FILENO, "/dev/tty", O_WRONLY);
    leaveInput(options.nonBlocking);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    execProgram(dir.path(), {.launcher = options.launcher});
  }
  if (errEnds[1] >= 0) close(errEnds[1]);
  err_ = errEnds[0];
  if (childInput >= 0) close(childInput);
  keyboard_ = otherMaster_ >= 0 ? otherMaster_ : master_;
}

Terminal::~Terminal() {
  if (pid_ > 0) {
    killAll(pid_);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (otherMaster_ >= 0) close(otherMaster_);
  if (err_ >= 0) close(err_);
}

bool Terminal::readSome(std::chrono::milliseconds timeout) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[4096];
  ssize_t n = read(master_, buffer, sizeof buffer);
  // At a pseudo-terminal the end of the program's output reads as EIO.
  if (n <= 0) return false;
  out_.append(buffer, n);
  return true;
}

bool Terminal::waitFor(const std::string& text,
                       std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  // What was on the screen before the last typing may end with the same
  // text: the echo of what was typed must come first.
  auto shown = [&] { return out_.size() > typedAt_ && out_.ends_with(text); };
  while (!shown()) {
    int left = remaining(deadline);
    if (left == 0 || !readSome(std::chrono::milliseconds(left))) {
      return shown();
    }
  }
  return true;
}

bool Terminal::waitUntilReading(std::chrono::milliseconds timeout) {
  return readerBelow(pid_, timeout) > 0;
}

void Terminal::type(const std::string& text) {
  typedAt_ = out_.size();
  if (write(keyboard_, text.data(), text.size()) !=
      static_cast<ssize_t>(text.size())) {
    die("write to terminal");
  }
}

void Terminal::endOfInput() { type("\x04"); }

RunResult Terminal::finish(std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (remaining(deadline) > 0 &&
         readSome(std::chrono::milliseconds(remaining(deadline)))) {
  }
  RunResult result;
  reap(pid_, deadline, result);
  pid_ = -1;
  while (readSome(std::chrono::milliseconds(0))) {
  }
  result.out = out_;
  // The program has ended: what it wrote to standard error is all there.
  for (pollfd ready{err_, POLLIN, 0}; err_ >= 0 && poll(&ready, 1, 0) > 0;) {
    char buffer[4096];
    ssize_t n = read(err_, buffer, sizeof buffer);
    // The other terminal reads as EIO once its last writer has gone.
    if (n <= 0) break;
    result.err.append(buffer, static_cast<std::size_t>(n));
  }
  result.err = errorLines(result.err);
  return result;
}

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
