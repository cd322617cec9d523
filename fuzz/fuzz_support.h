// Support for the fuzz targets: fuzz bytes as what the program's standard
// input returns read by read (scripted as the unit tests script it), output
// streams that can be read back, and a check that stops the run with a
// message.
#ifndef STUDREC_FUZZ_FUZZ_SUPPORT_H_
#define STUDREC_FUZZ_FUZZ_SUPPORT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/streams.h"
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
// as a terminal hands out typed lines or a pipe what was written to it.
class FuzzInput {
 public:
  FuzzInput(std::string_view bytes, std::size_t readSize) {
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < bytes.size(); at += readSize) {
      reads.emplace_back(bytes.substr(at, readSize));
    }
    PacketPipe::script(pipe_, std::move(reads));
  }

  sys::Handle handle() const { return pipe_.readEnd(); }

 private:
  PacketPipe pipe_;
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
