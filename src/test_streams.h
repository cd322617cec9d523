// Test support: descriptors whose reads and writes keep their boundaries
// (sequenced-packet sockets), so a test can script what each read from the
// system returns and see what each write handed over.
#ifndef STUDREC_TEST_STREAMS_H_
#define STUDREC_TEST_STREAMS_H_

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "system.h"

class PacketPipe {
 public:
  PacketPipe() { socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_); }
  ~PacketPipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  PacketPipe(const PacketPipe&) = delete;
  PacketPipe& operator=(const PacketPipe&) = delete;

  sys::Handle readEnd() const { return sys::Handle{fds_[0]}; }
  sys::Handle writeEnd() const { return sys::Handle{fds_[1]}; }

  // Each string is what one read returns; after the last, reads return 0.
  static void script(PacketPipe& pipe, const std::vector<std::string>& reads) {
    for (const std::string& r : reads) pipe.send(r);
    pipe.closeWriting();
  }
  // `text` as the reads of a file: 512 bytes each.
  static void scriptFile(PacketPipe& pipe, const std::string& text) {
    std::vector<std::string> reads;
    for (std::size_t i = 0; i < text.size(); i += 512) {
      reads.push_back(text.substr(i, 512));
    }
    script(pipe, reads);
  }
  void send(const std::string& packet) {
    (void)::write(fds_[1], packet.data(), packet.size());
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
  int fds_[2] = {-1, -1};
};

#endif  // STUDREC_TEST_STREAMS_H_
