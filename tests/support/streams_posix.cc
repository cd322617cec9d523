/*
 * Backs the test streams with real descriptors: a connected socket pair that keeps packet
 * boundaries, so writes() can return what each send carried as its own string, and a descriptor
 * that opens normally but fails on the chosen operation.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "support/streams.h"

namespace {

int fd(sys::Handle handle) { return static_cast<int>(handle); }

[[noreturn]] void fail(const char* what) {
  std::perror(what);
  std::abort();
}

}  // namespace

PacketPipe::PacketPipe() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) fail("socketpair");
  read_ = sys::Handle{fds[0]};
  write_ = sys::Handle{fds[1]};
}

void PacketPipe::closeReading() { ::close(fd(read_)); }

void PacketPipe::closeWriteEnd() { ::close(fd(write_)); }

// A shutdown, not a close: the descriptor stays valid for writeEnd().
void PacketPipe::closeWriting() {
  if (!writing_) return;
  writing_ = false;
  shutdown(fd(write_), SHUT_WR);
}

bool PacketPipe::send(std::string_view packet) {
  // Without MSG_NOSIGNAL, sending after the reader has closed would raise SIGPIPE and end the test
  // process instead of returning EPIPE.
  if (::send(fd(write_), packet.data(), packet.size(), MSG_NOSIGNAL) >= 0) {
    return true;
  }
  if (errno == EPIPE || errno == ECONNRESET) return false;
  fail("send");
}

std::vector<std::string> PacketPipe::writes() {
  std::vector<std::string> all;
  char buffer[1 << 16];
  for (;;) {
    // MSG_DONTWAIT ends the loop on an empty queue, where a blocking read would hang.
    ssize_t n = recv(fd(read_), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    all.emplace_back(buffer, n);
  }
  return all;
}

FailingHandle::FailingHandle(Fails fails) {
  // A directory opens for reading but refuses read(); /dev/full opens for writing but refuses
  // data.
  int file = fails == Fails::reads ? ::open(".", O_RDONLY | O_DIRECTORY)
                                   : ::open("/dev/full", O_WRONLY);
  if (file < 0) fail("open");
  handle_ = sys::Handle{file};
  error_ = fails == Fails::reads ? EISDIR : ENOSPC;
  words_ = fails == Fails::reads ? "Is a directory" : "No space left on device";
}

FailingHandle::~FailingHandle() { ::close(fd(handle_)); }
