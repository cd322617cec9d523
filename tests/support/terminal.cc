// The program at a pseudo-terminal, as a person at a terminal runs it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_internals.h"
#include "support/run_program.h"

using harness::Clock;
using harness::die;
using harness::dieWithParent;
using harness::execProgram;
using harness::killAll;
using harness::leaveInput;
using harness::openAs;
using harness::readerBelow;
using harness::reap;
using harness::remaining;
using harness::stdinFrom;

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
