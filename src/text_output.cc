#include "text_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

namespace {

volatile std::sig_atomic_t inFileWrite = 0;
volatile std::sig_atomic_t interruptPending = 0;

void endByInterrupt() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

}  // namespace

extern "C" {
static void onInterrupt(int) {
  if (inFileWrite != 0) {
    interruptPending = 1;
  } else {
    endByInterrupt();
  }
}
}

void deferInterruptsDuringFileWrites() {
  if (std::signal(SIGINT, onInterrupt) == SIG_IGN) {
    std::signal(SIGINT, SIG_IGN);
  }
}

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
  // A prompt or a field fits the buffer even with every byte doubled: one
  // pass, no calls, since a scripted run writes millions of them.
  constexpr std::size_t kShortText = 32;
  if (text.size() <= kShortText && held_.empty() &&
      2 * text.size() < kBufferSize - used_) {
    // Locals, because a store through a char pointer may alias the members.
    // The line start stays an index: it may be kSplitLine, past the buffer.
    char* out = buffer_ + used_;
    std::size_t lineStart = lineStart_;
    for (char c : text) {
      if (c == '\n') {
        *out++ = '\r';
        lineStart = static_cast<std::size_t>(out - buffer_) + 1;
      }
      *out++ = c;
    }
    used_ = static_cast<std::size_t>(out - buffer_);
    lineStart_ = lineStart;
    return;
  }
  const char* next = text.data();
  const char* const end = next + text.size();
  while (next != end) {
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(next, '\n', end - next));
    const char* runEnd = lineFeed == nullptr ? end : lineFeed;
    writePlain(next, static_cast<std::size_t>(runEnd - next));
    if (lineFeed == nullptr) break;
    endLine();
    next = lineFeed + 1;
  }
}

void TextOutput::writePlain(const char* data, std::size_t size) {
  if (!held_.empty()) {
    hold(data, size);
    return;
  }
  while (size > 0) {
    std::size_t n = std::min(size, kBufferSize - used_);
    std::memcpy(buffer_ + used_, data, n);
    used_ += n;
    data += n;
    size -= n;
    if (used_ == kBufferSize) {
      bufferFull(size);
      if (!held_.empty()) {
        hold(data, size);
        return;
      }
    }
  }
}

void TextOutput::endLine() {
  putPlain('\r');
  if (!held_.empty()) {
    hold("\n", 1);
    releaseHeld();
    lineStart_ = 0;
    return;
  }
  buffer_[used_++] = '\n';
  lineStart_ = used_;
  if (used_ == kBufferSize) {
    writeBuffer();
    lineStart_ = 0;
  }
}

void TextOutput::bufferFull(std::size_t coming) {
  if (lineStart_ == 0) {
    // Room for the rest of a record line, so that the held line need not
    // grow, and so be copied, again.
    try {
      held_.reserve(used_ + coming + kBufferSize);
    } catch (const std::bad_alloc&) {
    }
    std::size_t size = used_;
    used_ = 0;
    hold(buffer_, size);
    return;
  }
  writeBuffer();
  lineStart_ = kSplitLine;
}

void TextOutput::hold(const char* data, std::size_t size) {
  try {
    held_.append(data, size);
  } catch (const std::bad_alloc&) {
    // Without the memory to hold the line whole it goes out in pieces, still
    // in order.
    releaseHeld();
    lineStart_ = kSplitLine;
    writeOut(data, size);
  }
}

void TextOutput::releaseHeld() {
  writeOut(held_.data(), held_.size());
  std::string().swap(held_);
}

bool TextOutput::flush() {
  if (!held_.empty()) releaseHeld();
  writeBuffer();
  lineStart_ = 0;
  return good();
}

void TextOutput::writeBuffer() {
  std::size_t size = used_;
  used_ = 0;
  writeOut(buffer_, size);
}

void TextOutput::writeOut(const char* data, std::size_t size) {
  if (owned_) inFileWrite = 1;
  while (size > 0 && good()) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (owned_) {
    inFileWrite = 0;
    if (interruptPending != 0) endByInterrupt();
  }
}
