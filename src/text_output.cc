#include "text_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

TextOutput::TextOutput(int fd) : fd_(fd) {}

TextOutput::~TextOutput() {
  if (owned_) {
    close();
  } else if (fd_ >= 0) {
    flush();
  }
}

bool TextOutput::open(const char* path) {
  // Not O_TRUNC: a file that another run holds must not be emptied before
  // the lock says whether it is free.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // With standard input or output closed, the file would take its number
  // and the dialogue would be read from or written into the file.
  if (fd <= STDERR_FILENO) {
    int high = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved = errno;
    ::close(fd);
    if (high < 0) {
      error_ = saved;
      return false;
    }
    fd = high;
  }
  struct stat st;
  int failure = ::fstat(fd, &st) != 0 ? errno : 0;
  bool regular = failure == 0 && S_ISREG(st.st_mode);
  if (regular) {
    // Any other failure to lock means the file system has no locks: the
    // run goes on without one.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      failure = EWOULDBLOCK;
    } else if (::ftruncate(fd, 0) != 0) {
      failure = errno;
    }
  }
  if (failure != 0) {
    ::close(fd);
    error_ = failure;
    return false;
  }
  fd_ = fd;
  owned_ = true;
  regular_ = regular;
  error_ = cutError_ = 0;
  last_ = '\n';
  written_ = whole_ = 0;
  used_ = 0;
  return true;
}

bool TextOutput::close() {
  if (fd_ < 0) return good();
  flush();
  if (owned_) {
    if (regular_ && good() && ::fdatasync(fd_) != 0) failWith(errno);
    if (::close(fd_) != 0 && good()) error_ = errno;
  }
  fd_ = -1;
  owned_ = regular_ = false;
  return good();
}

void TextOutput::write(std::string_view text) {
  for (;;) {
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
    std::size_t run = lineFeed == nullptr
                          ? text.size()
                          : static_cast<std::size_t>(lineFeed - text.data());
    // A prompt fits as it stands: one copy, since a scripted run writes
    // millions of them.
    if (run + kLineEnd.size() <= kBufferSize - used_) {
      std::memcpy(buffer_ + used_, text.data(), run);
      used_ += run;
      if (lineFeed == nullptr) return;
      buffer_[used_++] = '\r';
      buffer_[used_++] = '\n';
      if (used_ == kBufferSize) flush();
    } else {
      writePlain(text.substr(0, run));
      if (lineFeed == nullptr) return;
      writePlain(kLineEnd);
    }
    text.remove_prefix(run + 1);
  }
}

void TextOutput::writeLine(std::span<const std::string_view> pieces) {
  std::size_t size = kLineEnd.size();
  for (std::string_view piece : pieces) size += piece.size();
  if (used_ + size <= kBufferSize) {
    char* out = buffer_ + used_;
    for (std::string_view piece : pieces) {
      out = std::copy(piece.begin(), piece.end(), out);
    }
    out = std::copy(kLineEnd.begin(), kLineEnd.end(), out);
    used_ = static_cast<std::size_t>(out - buffer_);
    flush();
    return;
  }
  // Too long for the buffer: the system gathers the line from where it lies.
  std::vector<iovec> parts;
  parts.reserve(pieces.size() + 2);
  parts.push_back({buffer_, used_});
  for (std::string_view piece : pieces) {
    parts.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  parts.push_back({const_cast<char*>(kLineEnd.data()), kLineEnd.size()});
  used_ = 0;
  // Writes all of the parts, resuming after a short write.
  iovec* next = parts.data();
  iovec* const end = next + parts.size();
  while (next != end && good()) {
    ssize_t n = ::writev(fd_, next, static_cast<int>(end - next));
    if (n < 0) {
      if (errno != EINTR) failWith(errno);
      continue;
    }
    auto done = static_cast<std::size_t>(n);
    while (next != end && done >= next->iov_len) {
      // Only what was buffered and the line end can hold a line feed: the
      // pieces, however long, are not searched.
      wrote(static_cast<const char*>(next->iov_base), next->iov_len,
            next == parts.data() || next == end - 1);
      done -= next->iov_len;
      ++next;
    }
    if (done > 0) {
      wrote(static_cast<const char*>(next->iov_base), done,
            next == parts.data() || next == end - 1);
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
}

bool TextOutput::flush() {
  // Not writev: for the one buffer that every record line takes, a plain
  // write costs measurably less than a gathered one.
  std::size_t size = used_;
  used_ = 0;
  if (size == 0 || !good()) return good();
  ssize_t n = ::write(fd_, buffer_, size);
  // Most writes take the whole buffer, which a record line ends.
  if (n == static_cast<ssize_t>(size) && buffer_[size - 1] == '\n') {
    wroteLines(size);
    return true;
  }
  finishFlush(n, size);
  return good();
}

void TextOutput::finishFlush(std::ptrdiff_t n, std::size_t size) {
  const char* next = buffer_;
  const char* const end = buffer_ + size;
  for (;;) {
    if (n >= 0) {
      wrote(next, static_cast<std::size_t>(n), true);
      next += n;
    } else if (errno != EINTR) {
      failWith(errno);
    }
    if (next == end || !good()) return;
    n = ::write(fd_, next, end - next);
  }
}

void TextOutput::writePlain(std::string_view text) {
  while (!text.empty()) {
    std::size_t n = std::min(text.size(), kBufferSize - used_);
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ == kBufferSize) flush();
  }
}

void TextOutput::wrote(const char* data, std::size_t size, bool lineFeeds) {
  if (size == 0) return;
  // A record line goes out with its line end last; only a part of one needs
  // the search.
  if (data[size - 1] == '\n') {
    wroteLines(size);
    return;
  }
  written_ += size;
  last_ = data[size - 1];
  if (!regular_ || !lineFeeds) return;
  const char* lineEnd = data + size;
  while (lineEnd != data && lineEnd[-1] != '\n') --lineEnd;
  if (lineEnd != data) whole_ = written_ - (data + size - lineEnd);
}

void TextOutput::failWith(int error) {
  error_ = error;
  if (regular_ && written_ > whole_) {
    if (::ftruncate(fd_, static_cast<off_t>(whole_)) == 0) {
      written_ = whole_;
    } else {
      cutError_ = errno;
    }
  }
}
