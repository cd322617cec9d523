// Runs a Windows program under wine, as CMake and ctest start the Windows
// build's test programs (its unit tests, their listing during the build,
// the console driver):
//
//   studrec_wine_launch WINE PROGRAM [ARGUMENT...]
//
// A start that wine failed is made again (wine_restart.h). The program's
// standard input is this process's; its standard output and error pass
// through as they are written, through pipes, so that this process sees
// whether any byte came. Its status is this process's, 128 plus the signal
// where a signal ended it. wine is killed when this process ends, and this
// process when the one that started it ends (process_posix.cc), so that a
// test whose time runs out leaves nothing running.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "support/wine_restart.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::cerr << "studrec_wine_launch: " << what << ": " << std::strerror(errno)
            << '\n';
  std::exit(125);
}

// Writes all of `size` bytes at `data` to `fd`; false once it takes no
// more.
bool writeAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

// One stream of the program: the pipe it writes, read here until it
// ends (-1 then), and the stream of this process that it passes to.
struct Stream {
  int from;
  int to;
};

// Passes what comes on `stream`; true where a byte came. Where this
// process's stream takes no more, the pipe is closed, so that the
// program's writes fail as they would on that stream itself.
bool passSome(Stream& stream) {
  char buffer[65536];
  const ssize_t n = read(stream.from, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return false;
  if (n <= 0 || !writeAll(stream.to, buffer, n)) {
    close(stream.from);
    stream.from = -1;
  }
  return n > 0;
}

// How a start ended: its status, and whether it wrote a byte.
struct Ended {
  int status;
  bool wroteAByte;
};

// One start of `argv` (WINE PROGRAM [ARGUMENT...]), until it ends and its
// streams close.
Ended startOnce(char** argv, const struct sigaction& pipeAction) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) fail("pipe");
  const pid_t launcher = getpid();
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // This process may have ended between the fork and the request.
    if (getppid() != launcher) raise(SIGKILL);
    sigaction(SIGPIPE, &pipeAction, nullptr);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execvp(argv[0], argv);
    std::cerr << "studrec_wine_launch: " << argv[0] << ": "
              << std::strerror(errno) << '\n';
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Stream streams[2] = {{out[0], STDOUT_FILENO}, {err[0], STDERR_FILENO}};
  bool wroteAByte = false;
  while (streams[0].from >= 0 || streams[1].from >= 0) {
    pollfd fds[2];
    for (int i = 0; i < 2; ++i) fds[i] = {streams[i].from, POLLIN, 0};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents != 0 && passSome(streams[i])) wroteAByte = true;
    }
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  return {WIFSIGNALED(wstatus) ? 128 + WTERMSIG(wstatus) : WEXITSTATUS(wstatus),
          wroteAByte};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: studrec_wine_launch WINE PROGRAM [ARGUMENT...]\n";
    return 125;
  }
  // A stream here that takes no more fails a write here, rather than end
  // this process; the program gets the action that this process was given.
  struct sigaction pipeAction {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &pipeAction);
  const std::string program = argv[2];
  for (int start = 1;; ++start) {
    const wine_restart::FileState before = wine_restart::stateOf("store.dat");
    const Ended ended = startOnce(argv + 1, pipeAction);
    if (!wine_restart::mayStartAgain(start) ||
        !wine_restart::failedStart(ended.status, ended.wroteAByte, "store.dat",
                                   before)) {
      return ended.status;
    }
    wine_restart::sayStartingAgain(program);
  }
}
