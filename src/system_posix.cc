#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "system.h"

namespace sys {

namespace {

int fd(Handle handle) { return static_cast<int>(handle); }

// A read or write that would wait fails with EAGAIN, which some systems
// also call EWOULDBLOCK.
Transfer transferred(ssize_t n) {
  if (n < 0) [[unlikely]] {
    return {0, errno == EWOULDBLOCK ? EAGAIN : errno};
  }
  return {static_cast<std::size_t>(n), 0};
}

}  // namespace

// The C library's texts are this system's own words.
const char* errorText(int error) { return std::strerror(error); }

Handle standardInput() { return Handle{STDIN_FILENO}; }
Handle standardOutput() { return Handle{STDOUT_FILENO}; }
Handle standardError() { return Handle{STDERR_FILENO}; }

std::string_view messageLineEnd() { return "\n"; }

Transfer read(Handle handle, char* data, std::size_t size) {
  return transferred(::read(fd(handle), data, size));
}

void waitForInput(Handle handle) {
  pollfd ready{fd(handle), POLLIN, 0};
  ::poll(&ready, 1, -1);
}

Transfer write(Handle handle, const char* data, std::size_t size) {
  return transferred(::write(fd(handle), data, size));
}

Transfer writeGathered(Handle handle,
                       std::span<const std::string_view> pieces) {
  std::vector<iovec> parts;
  parts.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    // writev takes the pieces as they are, without writing to them.
    parts.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  return transferred(
      ::writev(fd(handle), parts.data(), static_cast<int>(parts.size())));
}

Opened openForWriting(const char* path) {
  // Not O_TRUNC: a file that another run holds must not be emptied before
  // the lock says whether it is free. Not O_NONBLOCK: a named pipe is
  // waited for until it has a reader.
  int file = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return {kNoHandle, Kind::other, errno};
  // With standard input or output closed, the file would take its number
  // and the dialogue would be read from or written into the file.
  if (file <= STDERR_FILENO) {
    int high = ::fcntl(file, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // EINVAL says that the limit on open files leaves no number above
    // standard error's: that limit is the cause.
    int error = errno == EINVAL ? EMFILE : errno;
    ::close(file);
    if (high < 0) return {kNoHandle, Kind::other, error};
    file = high;
  }
  Kind kind = kindOf(Handle{file});
  // A write that would wait (a pipe whose reader is slow, say) fails
  // instead, so that the wait for room can be ended by a signal; a
  // regular file never waits.
  if (kind != Kind::regular) {
    int flags = ::fcntl(file, F_GETFL);
    if (flags < 0 || ::fcntl(file, F_SETFL, flags | O_NONBLOCK) < 0) {
      int error = errno;
      ::close(file);
      return {kNoHandle, kind, error};
    }
  }
  return {Handle{file}, kind, 0};
}

bool namesFile(const char* path, Handle handle) {
  struct stat named, open;
  if (::stat(path, &named) != 0) return errno != ENOENT && errno != ENOTDIR;
  return ::fstat(fd(handle), &open) != 0 ||
         (named.st_dev == open.st_dev && named.st_ino == open.st_ino);
}

// A record lock on the byte at 2^63 - 2, the one the Windows build locks:
// wine takes a Windows program's lock as a POSIX record lock on the same
// bytes, so a run of either build refuses a run of the other in one
// folder. The lock belongs to the open file, not to the process, so that
// a second opening in the same process is refused too. Past any data, it
// keeps out only a second run, never a program that reads or writes the
// records. A lock held elsewhere fails with EAGAIN or EACCES, as POSIX
// lets a system say.
int lock(Handle handle) {
  struct flock farByte {};
  farByte.l_type = F_WRLCK;
  farByte.l_whence = SEEK_SET;
  farByte.l_start = static_cast<off_t>((std::uint64_t{1} << 63) - 2);
  farByte.l_len = 1;
  if (::fcntl(fd(handle), F_OFD_SETLK, &farByte) == 0) return 0;
  return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : errno;
}

bool sameFile(Handle a, Handle b) {
  struct stat sa, sb;
  return ::fstat(fd(a), &sa) == 0 && ::fstat(fd(b), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool sameFile(const char* path, Handle handle) {
  struct stat named, open;
  return ::stat(path, &named) == 0 && ::fstat(fd(handle), &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool longerThan(Handle handle, std::uint64_t size) {
  struct stat st;
  return ::fstat(fd(handle), &st) != 0 ||
         static_cast<std::uint64_t>(st.st_size) > size;
}

int resize(Handle handle, std::uint64_t size) {
  return ::ftruncate(fd(handle), static_cast<off_t>(size)) == 0 ? 0 : errno;
}

int sync(Handle handle) { return ::fdatasync(fd(handle)) == 0 ? 0 : errno; }

int close(Handle handle) { return ::close(fd(handle)) == 0 ? 0 : errno; }

Kind kindOf(Handle handle) {
  struct stat st;
  if (::fstat(fd(handle), &st) != 0) return Kind::other;
  if (S_ISREG(st.st_mode)) return Kind::regular;
  return S_ISCHR(st.st_mode) ? Kind::device : Kind::other;
}

bool isTerminal(Handle handle) { return ::isatty(fd(handle)) != 0; }

bool sameTerminal(Handle a, Handle b) {
  if (!isTerminal(a) || !isTerminal(b)) return false;
  // /dev/tty has a device number of its own: opened by that name, the
  // process's controlling terminal is known by the session it leads.
  const pid_t session = ::tcgetsid(fd(a));
  if (session != -1 && session == ::tcgetsid(fd(b))) return true;
  // fstat() fails on a descriptor that is not open, or where a number does
  // not fit its field: isatty() has just found both open, and with 64-bit
  // file offsets every field fits.
  struct stat sa = {};
  struct stat sb = {};
  [[maybe_unused]] const int lookedA = ::fstat(fd(a), &sa);
  [[maybe_unused]] const int lookedB = ::fstat(fd(b), &sb);
  assert(lookedA == 0 && lookedB == 0);
  return sa.st_rdev == sb.st_rdev;
}

bool echoes(Handle terminal) {
  termios modes;
  return ::tcgetattr(fd(terminal), &modes) == 0 && (modes.c_lflag & ECHO);
}

bool inputWaiting(Handle handle) {
  pollfd ready{fd(handle), POLLIN, 0};
  return ::poll(&ready, 1, 0) > 0;
}

}  // namespace sys
