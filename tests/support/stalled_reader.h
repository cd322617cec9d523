// store.dat as a named pipe whose reader reads only when the test says
// so: the program's writes fill it, and then wait for room. The pipe is
// opened for reading first, so that the program's open does not wait for a
// reader. Every wait is bounded by 20 seconds.
#ifndef STUDREC_TESTS_SUPPORT_STALLED_READER_H_
#define STUDREC_TESTS_SUPPORT_STALLED_READER_H_

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "support/run_program.h"

class StalledReader {
 public:
  explicit StalledReader(const TempDir& dir) {
    const std::string path = dir.file("store.dat");
    if (mkfifo(path.c_str(), 0666) == 0) {
      fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
  }
  ~StalledReader() { close(); }
  StalledReader(const StalledReader&) = delete;
  StalledReader& operator=(const StalledReader&) = delete;
  bool ready() const { return fd_ >= 0; }

  // What the pipe can hold, and what it holds now.
  std::size_t capacity() const {
    return static_cast<std::size_t>(std::max(fcntl(fd_, F_GETPIPE_SZ), 0));
  }
  std::size_t unread() const {
    int unread = 0;
    ioctl(fd_, FIONREAD, &unread);
    return static_cast<std::size_t>(std::max(unread, 0));
  }
  // Waits until the pipe holds more than `bytes`.
  void waitUntilMoreThan(std::size_t bytes) const {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (unread() <= bytes && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Waits until what the pipe holds stops growing, as the program waits
  // for room; returns how much that is.
  std::size_t waitUntilFull() const {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    std::size_t held = 0;
    for (std::size_t before = 1; (held != before || held < kLeastFull) &&
                                 std::chrono::steady_clock::now() < deadline;) {
      before = held;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      held = unread();
    }
    return held;
  }
  // Everything the pipe holds now, without waiting for more.
  std::string drain() const {
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  // Reads on until `got` holds `size` bytes, or the program has closed the
  // pipe.
  void readUntil(std::string& got, std::size_t size) const {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    char buffer[65536];
    while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      const ssize_t n =
          read(fd_, buffer, std::min(sizeof buffer, size - got.size()));
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      // No writer left: the program has ended.
      if (n == 0) break;
    }
  }
  // Reads on until the program has closed the pipe.
  std::string readToEnd() const {
    std::string got;
    readUntil(got, std::string::npos);
    return got;
  }
  // Goes away, as a reader that stops for good.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  static constexpr std::chrono::seconds kTimeout{20};
  // Less than a pipe holds when the program waits for room: it may only be
  // slow to write the next line.
  static constexpr std::size_t kLeastFull = std::size_t{32} * 1024;
  int fd_ = -1;
};

#endif  // STUDREC_TESTS_SUPPORT_STALLED_READER_H_
