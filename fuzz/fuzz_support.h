// Support for the fuzz targets: fuzz bytes as what the program's standard
// input returns read by read, output streams that can be read back, and a
// check that stops the run with a message.
#ifndef STUDREC_FUZZ_FUZZ_SUPPORT_H_
#define STUDREC_FUZZ_FUZZ_SUPPORT_H_

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "system.h"

#define FUZZ_CHECK(condition, ...)                              \
  do {                                                          \
    if (!(condition)) {                                         \
      std::fprintf(stderr, "check failed: %s\n  ", #condition); \
      std::fprintf(stderr, __VA_ARGS__);                        \
      std::fprintf(stderr, "\n");                               \
      std::abort();                                             \
    }                                                           \
  } while (0)

// `bytes` handed out `readSize` at a time, each piece what one read returns,
// as a terminal hands out typed lines or a pipe what was written to it. The
// pieces travel as sequenced packets, which keep their boundaries, sent from
// a thread so that the socket's buffer never limits how many there are.
class FuzzInput {
 public:
  FuzzInput(std::string_view bytes, std::size_t readSize) {
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_) != 0) std::abort();
    writer_ = std::thread([this, bytes, readSize] {
      for (std::size_t at = 0; at < bytes.size(); at += readSize) {
        std::string_view piece = bytes.substr(at, readSize);
        if (send(fds_[1], piece.data(), piece.size(), MSG_NOSIGNAL) < 0) break;
      }
      shutdown(fds_[1], SHUT_WR);
    });
  }
  // Closing the reading end first frees a writer that waits on a reader who
  // stopped early.
  ~FuzzInput() {
    close(fds_[0]);
    writer_.join();
    close(fds_[1]);
  }
  FuzzInput(const FuzzInput&) = delete;
  FuzzInput& operator=(const FuzzInput&) = delete;

  sys::Handle handle() const { return sys::Handle{fds_[0]}; }

 private:
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

// A file in memory for a stream to write into; reused from run to run.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0)) {
    if (fd_ < 0) std::abort();
  }
  sys::Handle handle() const { return sys::Handle{fd_}; }
  void clear() {
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) std::abort();
  }
  std::string content() const {
    std::string all;
    char buffer[65536];
    for (off_t at = 0;;) {
      ssize_t n = pread(fd_, buffer, sizeof buffer, at);
      if (n < 0) std::abort();
      if (n == 0) return all;
      all.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
  }

 private:
  int fd_;
};

// The first byte of an input picks the size of the reads: 0 gives 512, as
// from a file; anything else gives that many bytes a read.
inline std::size_t readSizeFrom(unsigned char selector) {
  return selector == 0 ? 512 : selector;
}

#endif  // STUDREC_FUZZ_FUZZ_SUPPORT_H_
