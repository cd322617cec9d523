// Test support: descriptors whose reads and writes keep their boundaries
// (sequenced-packet sockets), so a test can script what each read from the
// system returns and see what each write handed over. The fuzz targets use
// it too.
#ifndef STUDREC_TEST_STREAMS_H_
#define STUDREC_TEST_STREAMS_H_

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "system.h"

class PacketPipe {
 public:
  PacketPipe() {
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_) != 0) fail("socketpair");
  }
  // Closing the reading end first frees a script that waits on a reader
  // who stopped early.
  ~PacketPipe() {
    ::close(fds_[0]);
    if (scripter_.joinable()) scripter_.join();
    ::close(fds_[1]);
  }
  PacketPipe(const PacketPipe&) = delete;
  PacketPipe& operator=(const PacketPipe&) = delete;

  sys::Handle readEnd() const { return sys::Handle{fds_[0]}; }
  sys::Handle writeEnd() const { return sys::Handle{fds_[1]}; }

  // Each string is what one read returns; after the last, reads return 0.
  // The packets are sent from a thread of their own as the reader takes
  // them, so that the socket's buffer never limits how many there are.
  static void script(PacketPipe& pipe, std::vector<std::string> reads) {
    pipe.scripter_ = std::thread([&pipe, reads = std::move(reads)] {
      for (const std::string& r : reads) {
        if (!pipe.send(r)) break;
      }
      pipe.closeWriting();
    });
  }
  // `text` as the reads of a file: 512 bytes each.
  static void scriptFile(PacketPipe& pipe, std::string_view text) {
    std::vector<std::string> reads;
    for (std::size_t i = 0; i < text.size(); i += 512) {
      reads.emplace_back(text.substr(i, 512));
    }
    script(pipe, std::move(reads));
  }
  // One packet; false once the reader has closed its end. Any other
  // failure stops the test: a script that is not what it says proves
  // nothing.
  bool send(std::string_view packet) {
    if (::send(fds_[1], packet.data(), packet.size(), MSG_NOSIGNAL) >= 0) {
      return true;
    }
    if (errno == EPIPE || errno == ECONNRESET) return false;
    fail("send");
  }
  void closeWriting() { shutdown(fds_[1], SHUT_WR); }

  // Every write made so far, one string each.
  std::vector<std::string> writes() {
    std::vector<std::string> all;
    char buffer[1 << 16];
    for (;;) {
      ssize_t n = recv(fds_[0], buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) break;
      all.emplace_back(buffer, n);
    }
    return all;
  }

 private:
  [[noreturn]] static void fail(const char* what) {
    std::perror(what);
    std::abort();
  }

  int fds_[2] = {-1, -1};
  std::thread scripter_;
};

#endif  // STUDREC_TEST_STREAMS_H_
