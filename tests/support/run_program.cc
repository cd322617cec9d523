// Runs of the program: runProgram(), which feeds it its answers at once,
// and Running, which is fed and signalled as it goes; and the folder that
// each run has.
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/run_internals.h"
#include "support/send_signal.h"

using harness::Clock;
using harness::die;
using harness::execProgram;
using harness::failedStart;
using harness::FileState;
using harness::forkRun;
using harness::killAll;
using harness::leaveInput;
using harness::mayStartAgain;
using harness::openAs;
using harness::reap;
using harness::remaining;
using harness::restrictChild;
using harness::sayStartingAgain;
using harness::startFailed;
using harness::stateOf;
using harness::stdinFrom;

// Each start forks a child that puts its standard streams in place, applies the limits and runs
// the program's copy in the folder a TempDir made. runProgram() works through pipes that collect()
// drains and fills in one poll() loop, then reaps the child under the same deadline. Running sends
// output to files instead and keeps the input pipe and pid between calls, until finish() or the
// destructor gives both up. Either way the state of store.dat is taken before a start, so that a
// start wine failed can be told from a real run and made again.
bool lockHeld(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Zeroed because the F_OFD_ commands require l_pid to be 0.
  struct flock held {};
  held.l_type = F_WRLCK;
  held.l_whence = SEEK_SET;
  // The shift is done unsigned, as 2^63 does not fit a signed 64-bit type; less 2 it is
  // 9223372036854775806, which does.
  held.l_start = static_cast<off_t>((std::uint64_t{1} << 63) - 2);
  held.l_len = 1;
  // This asks and takes no lock: the call overwrites `held` with a lock that conflicts, or sets
  // only l_type to F_UNLCK. Asking for a write lock finds read locks as well as write locks.
  const bool locked =
      fcntl(fd, F_OFD_GETLK, &held) == 0 && held.l_type != F_UNLCK;
  close(fd);
  return locked;
}

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path() / "studrec.XXXXXX";
  if (mkdtemp(base.data()) == nullptr) die("mkdtemp");
  // The run's directory sits inside, beside a private copy of the program
  // that an unprivileged user may run.
  std::filesystem::path root = base;
  std::filesystem::create_directory(root / "run");
  std::filesystem::copy_file(STUDREC_PATH, root / "studrec");
  // mkdtemp() makes the folder with mode 0700, which would keep another user from reaching
  // anything inside. chmod() is not subject to the umask, so these modes come out exactly as
  // given.
  chmod(base.c_str(), 0755);
  chmod((root / "run").c_str(), 0777);
  chmod((root / "studrec").c_str(), 0755);
  // path_ names the inner folder; the destructor, inputFor() and launch() get back to the outer
  // one with parent_path().
  path_ = root / "run";
}

TempDir::~TempDir() {
  // With an error_code these calls report failure instead of throwing, and an exception out of a
  // destructor would end the test process.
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
  // The content is compared before the clock is looked at, so even a timeout of 0 gets one look.
  // The match is on the whole file: one that has grown past `content` does not count.
  while (read(name) != content) {
    if (Clock::now() >= deadline) return false;
    usleep(1000);
  }
  return true;
}

void TempDir::write(const std::string& name, const std::string& content) const {
  // The stream is a temporary, so the file is flushed and closed by the end of the statement,
  // before a program can be started on it.
  std::ofstream(file(name), std::ios::binary) << content;
}

namespace {

// Where runProgram()'s standard input comes from: the file the options
// name, or one made beside the run's folder that holds the input, or a
// folder made there.
std::string inputFor(const TempDir& dir, const RunOptions& options) {
  if (!options.inputPath.empty()) return options.inputPath;
  // For a pipe or closed input nothing is made at this path, and runChild() does not open it.
  std::string path = std::filesystem::path(dir.path()).parent_path() / "input";
  if (options.from == Stdin::file) {
    std::ofstream(path, std::ios::binary) << options.input;
  } else if (options.from == Stdin::directory) {
    std::filesystem::create_directory(path);
  }
  return path;
}

// The pipes of one start: its input, its output and error, and one whose
// reader has gone before the program starts.
struct RunPipes {
  int toChild[2], out[2], err[2], unread[2];
  RunPipes() {
    if (pipe(toChild) != 0 || pipe(out) != 0 || pipe(err) != 0 ||
        pipe(unread) != 0) {
      die("pipe");
    }
    // Closed before the fork, so neither process holds a reader and a write to unread[1] finds the
    // pipe broken.
    close(unread[0]);
  }
};

// In the child: the standard streams that the options ask for, then the
// program.
[[noreturn]] void runChild(const TempDir& dir, const RunOptions& options,
                           const std::string& inputPath,
                           const RunPipes& pipes) {
  if (options.from == Stdin::pipe) {
    dup2(pipes.toChild[0], STDIN_FILENO);
  } else if (options.from == Stdin::closed) {
    close(STDIN_FILENO);
  } else {
    stdinFrom(inputPath);
  }
  leaveInput(options.nonBlockingInput);
  if (options.to == Stdout::full) {
    openAs(STDOUT_FILENO, "/dev/full", O_WRONLY);
  } else if (options.to == Stdout::brokenPipe) {
    dup2(pipes.unread[1], STDOUT_FILENO);
  } else {
    dup2(pipes.out[1], STDOUT_FILENO);
  }
  dup2(pipes.err[1], STDERR_FILENO);
  // Opened after the choice above, so a named file takes the place of whatever `to` selected.
  if (!options.outFile.empty()) {
    openAs(STDOUT_FILENO, dir.file(options.outFile),
           O_WRONLY | O_CREAT | (options.appendOut ? O_APPEND : O_TRUNC));
  }
  if (!options.errFile.empty()) {
    openAs(STDERR_FILENO, dir.file(options.errFile),
           O_WRONLY | O_CREAT | O_TRUNC);
  }
  // Among these are the child's copies of the pipe ends. If it kept toChild[1], the program would
  // itself be a writer of its input pipe and would never see the input end.
  for (int fd = 3; fd < 64; ++fd) close(fd);
  restrictChild(options);
  // Closed only after the files above are opened, since an open takes the lowest free descriptor
  // and could land on 1 or 2.
  if (options.to == Stdout::closed) close(STDOUT_FILENO);
  if (options.errClosed) close(STDERR_FILENO);
  execProgram(dir.path(), options);
}

// Appends what `fd` has ready to `into`; false once it has ended.
bool readReady(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
  // An interrupted read counts as still open; a result of 0 is the end of the stream.
  return n > 0 || (n < 0 && errno == EINTR);
}

// Feeds the program what it can take of the answers past `sent`; false
// once they are all sent or it has stopped reading them.
bool feedSome(int fd, const std::string& answers, std::size_t& sent) {
  const ssize_t n = write(fd, answers.data() + sent, answers.size() - sent);
  if (n > 0) sent += static_cast<std::size_t>(n);
  // A full pipe or an interruption is no reason to stop. With 10 bytes of answers of which 4 are
  // taken, `sent` is 4 and the result true; once the other 6 go, it is false.
  return !(n < 0 && errno != EAGAIN && errno != EINTR) &&
         sent != answers.size();
}

// Collects the program's output and error, and feeds it the answers where
// it reads them from the pipe, until both outputs end or the deadline.
void collect(const RunPipes& pipes, const RunOptions& options,
             Clock::time_point deadline, RunResult& result) {
  bool feeding = options.from == Stdin::pipe && !options.input.empty();
  if (feeding) {
    // A blocking write of more than the pipe holds could hang both sides: the test waiting for
    // room, the program waiting for its output to be read. The flag is on the write end's open
    // file only, so the program's end is unaffected.
    fcntl(pipes.toChild[1], F_SETFL, O_NONBLOCK);
  } else {
    close(pipes.toChild[1]);
  }
  std::size_t sent = 0;
  bool outOpen = true, errOpen = true;
  while ((outOpen || errOpen) && Clock::now() < deadline) {
    // poll() skips an entry whose descriptor is -1 and leaves its revents 0, so each stream keeps
    // its place in the array after it ends.
    pollfd fds[3] = {{outOpen ? pipes.out[0] : -1, POLLIN, 0},
                     {errOpen ? pipes.err[0] : -1, POLLIN, 0},
                     {feeding ? pipes.toChild[1] : -1, POLLOUT, 0}};
    if (poll(fds, 3, remaining(deadline)) < 0 && errno != EINTR) die("poll");
    // Any event leads to a read, since a closed writer may be reported as POLLHUP without POLLIN.
    if (fds[0].revents != 0) outOpen = readReady(pipes.out[0], result.out);
    if (fds[1].revents != 0) errOpen = readReady(pipes.err[0], result.err);
    if (feeding && fds[2].revents != 0 &&
        !feedSome(pipes.toChild[1], options.input, sent)) {
      feeding = false;
      // Closing the last write end is what lets the program read the end of its input.
      close(pipes.toChild[1]);
    }
  }
  if (feeding) close(pipes.toChild[1]);
}

// One start of the program, for runProgram().
RunResult runOnce(const TempDir& dir, const RunOptions& options) {
  const std::string inputPath = inputFor(dir, options);
  const RunPipes pipes;
  const pid_t pid = forkRun();
  if (pid == 0) runChild(dir, options, inputPath, pipes);
  // The parent must drop the child's ends: while it held out[1] or err[1], those pipes would never
  // end and collect() would run to the deadline.
  close(pipes.toChild[0]);
  close(pipes.out[1]);
  close(pipes.err[1]);
  close(pipes.unread[1]);
  // Writing to a program that has stopped reading must fail with EPIPE, which feedSome() handles,
  // rather than end the test process. The setting lasts after this run.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  // One deadline covers both steps: with a timeout of 20 s and outputs that end after 15 s, reap()
  // has 5 s left.
  const Clock::time_point deadline = Clock::now() + options.timeout;
  collect(pipes, options, deadline, result);
  close(pipes.out[0]);
  close(pipes.err[0]);
  reap(pid, deadline, result);
  if (options.program.empty()) result.err = errorLines(result.err);
  return result;
}

}  // namespace

RunResult runProgram(const TempDir& dir, const RunOptions& options) {
  const std::string store = dir.file("store.dat");
  for (int start = 1;; ++start) {
    // Taken anew for each start, so that the comparison is with what this start found.
    const FileState before = stateOf(store);
    RunResult result = runOnce(dir, options);
    if (!mayStartAgain(options.program.empty() && !options.endsUnseen, start) ||
        !failedStart(result, store, before)) {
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
    if (!mayStartAgain(tested_, start) ||
        !startFailed(pid_, outPath_, errPath_, store, before)) {
      return;
    }
    // The next launch() overwrites input_ and pid_, so the pipe is closed and the ended child
    // reaped first; otherwise a descriptor and a zombie would be left behind.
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
    // _exit() leaves the forked child without running the exit handlers or flushing the stream
    // buffers it copied from the test process.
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
  // After finish() pid_ is -1, so a number the system may have given to another process is not
  // killed.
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
    // Tried even when poll() ran out of time; a full pipe then gives EAGAIN and the check of the
    // deadline below ends the loop. Time is checked only when nothing was written, so a timeout of
    // 0 still sends what fits.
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
  // Makes a second call harmless, as when the destructor follows finish(), and makes a later
  // send() of any text return false.
  input_ = -1;
}

void Running::signal(int number) { sendSignal(pid_, number); }

pid_t Running::waitUntilReading(std::chrono::milliseconds timeout) const {
  return harness::readerBelow(pid_, timeout);
}

RunResult Running::finish(std::chrono::milliseconds timeout) {
  // Comes before the wait, as a program that reads to the end of its input would otherwise run
  // until the timeout.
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
  // Read only after reap(), when the program has ended and its output is complete.
  result.out = slurp(outPath_);
  result.err = slurp(errPath_);
  if (tested_) result.err = errorLines(result.err);
  return result;
}

bool endsWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    siginfo_t info{};
    // WNOHANG also returns 0 when the child still runs, leaving si_pid at the 0 set above, so the
    // pid is compared too. WNOWAIT keeps the status for a later wait.
    if (waitid(P_PID, static_cast<id_t>(pid), &info,
               WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}
