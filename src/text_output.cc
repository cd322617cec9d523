#include "text_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

TextOutput::TextOutput(int fd) : fd_(fd) {}

TextOutput::~TextOutput() {
  if (owned_) {
    close();
  } else if (fd_ >= 0) {
    flush();
  }
}

bool TextOutput::open(const char* path) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
  fd_ = fd;
  owned_ = true;
  error_ = 0;
  used_ = 0;
  return true;
}

bool TextOutput::close() {
  if (fd_ < 0) return good();
  flush();
  if (owned_ && ::close(fd_) != 0 && good()) error_ = errno;
  fd_ = -1;
  owned_ = false;
  return good();
}

void TextOutput::write(std::string_view text) {
  while (!text.empty()) {
    std::size_t run = text.find('\n');
    if (run == std::string_view::npos) run = text.size();
    std::string_view plain = text.substr(0, run);
    // A long run without line feeds skips the buffer: a name of a gigabyte
    // should not cost two million system calls.
    if (used_ == 0 && plain.size() >= kBufferSize) {
      writeOut(plain.data(), plain.size());
    } else {
      while (!plain.empty()) {
        std::size_t n = std::min(plain.size(), kBufferSize - used_);
        std::memcpy(buffer_ + used_, plain.data(), n);
        used_ += n;
        plain.remove_prefix(n);
        if (used_ == kBufferSize) flush();
      }
    }
    if (run == text.size()) break;
    for (char c : {'\r', '\n'}) {
      buffer_[used_++] = c;
      if (used_ == kBufferSize) flush();
    }
    text.remove_prefix(run + 1);
  }
}

bool TextOutput::flush() {
  std::size_t size = used_;
  used_ = 0;
  writeOut(buffer_, size);
  return good();
}

void TextOutput::writeOut(const char* data, std::size_t size) {
  while (size > 0 && good()) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
