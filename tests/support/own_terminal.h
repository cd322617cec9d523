// A pseudo-terminal of the test's own, which is not the program's
// controlling terminal: a launcher (streamsTo() of stream_launchers.h)
// sends the program's standard output and standard error to terminals by
// name, as a shell's redirection does, and the test reads back what the
// program wrote there. The terminal passes bytes as they are, without
// turning a line feed into CR LF, so what it shows is what was written.
#ifndef STUDREC_TESTS_SUPPORT_OWN_TERMINAL_H_
#define STUDREC_TESTS_SUPPORT_OWN_TERMINAL_H_

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <string>

class OwnTerminal {
 public:
  OwnTerminal() {
    if (openpty(&master_, &terminal_, nullptr, nullptr, nullptr) != 0) return;
    termios modes{};
    tcgetattr(terminal_, &modes);
    cfmakeraw(&modes);
    tcsetattr(terminal_, TCSANOW, &modes);
    name_ = ttyname(terminal_);
  }
  // The test keeps its own end of the terminal open, so that what was
  // written stays readable after the program has gone.
  ~OwnTerminal() {
    if (terminal_ >= 0) close(terminal_);
    if (master_ >= 0) close(master_);
  }
  OwnTerminal(const OwnTerminal&) = delete;
  OwnTerminal& operator=(const OwnTerminal&) = delete;

  // The terminal's name, such as /dev/pts/3; empty when it could not be
  // opened.
  const std::string& name() const { return name_; }
  // What was written to the terminal and not yet read, without waiting.
  std::string written() const {
    std::string got;
    char buffer[4096];
    for (pollfd ready{master_, POLLIN, 0}; poll(&ready, 1, 0) > 0;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
  std::string name_;
};

#endif  // STUDREC_TESTS_SUPPORT_OWN_TERMINAL_H_
