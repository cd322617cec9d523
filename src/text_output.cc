#include "text_output.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <vector>

void TextOutput::write(std::string_view text) {
  for (;;) {
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(text.data(), '\n', text.size()));
    std::size_t run = lineFeed == nullptr
                          ? text.size()
                          : static_cast<std::size_t>(lineFeed - text.data());
    // A prompt fits as it stands: one copy, since a scripted run writes
    // millions of them.
    if (run + kLineEnd.size() <= kBufferSize - used()) {
      std::memcpy(end_, text.data(), run);
      end_ += run;
      if (lineFeed == nullptr) return;
      *end_++ = '\r';
      *end_++ = '\n';
      if (used() == kBufferSize) flush();
    } else {
      writePlain(text.substr(0, run));
      if (lineFeed == nullptr) return;
      writePlain(kLineEnd);
    }
    text.remove_prefix(run + 1);
  }
}

void TextOutput::writeLine(std::span<const std::string_view> pieces) {
  if (first_ != nullptr) first_->flush();
  InterruptGuard guard;
  std::size_t size = kLineEnd.size();
  for (std::string_view piece : pieces) {
    // A line feed in a piece would split the line, and a write that
    // stopped just after it would count the first part as a whole line.
    assert(piece.find('\n') == std::string_view::npos);
    size += piece.size();
  }
  if (used() + size <= kBufferSize) {
    char* out = end_;
    for (std::string_view piece : pieces) {
      out = std::copy(piece.begin(), piece.end(), out);
    }
    out = std::copy(kLineEnd.begin(), kLineEnd.end(), out);
    end_ = out;
    flush();
    return;
  }
  // Too long for the buffer: the system gathers the line from where it lies.
  std::vector<std::string_view> parts;
  parts.reserve(pieces.size() + 2);
  parts.emplace_back(buffer_, used());
  parts.insert(parts.end(), pieces.begin(), pieces.end());
  parts.push_back(kLineEnd);
  end_ = buffer_;
  // Writes all of the parts, resuming after a short write.
  auto next = parts.begin();
  const auto end = parts.end();
  while (next != end && good()) {
    sys::Transfer t = sys::writeGathered(
        handle_, std::span<const std::string_view>(
                     &*next, static_cast<std::size_t>(end - next)));
    if (t.error != 0 || t.size == 0) {
      failedWrite(t.error);
      continue;
    }
    std::size_t done = t.size;
    while (next != end && done >= next->size()) {
      wrote(next->data(), next->size());
      done -= next->size();
      ++next;
    }
    if (done > 0) {
      wrote(next->data(), done);
      next->remove_prefix(done);
    }
  }
}

void TextOutput::finishFlush(sys::Transfer first, std::size_t size) {
  const char* next = buffer_;
  const char* const end = buffer_ + size;
  for (sys::Transfer t = first;;) {
    if (t.error != 0 || t.size == 0) {
      failedWrite(t.error);
    } else {
      wrote(next, t.size);
      next += t.size;
    }
    if (next == end || !good()) return;
    t = sys::write(handle_, next, static_cast<std::size_t>(end - next));
  }
}

void TextOutput::failedWrite(int error) {
  if (error == EAGAIN) {
    waitForRoom();
  } else if (error != EINTR) {
    // A write that takes nothing and gives no reason would be made again
    // for ever.
    fail(error != 0 ? error : EIO);
  }
}

void TextOutput::waitForRoom() {
  if (!::waitForRoom(handle_, written_ != whole_)) fail(EINTR);
}

void TextOutput::writePlain(std::string_view text) {
  while (!text.empty()) {
    std::size_t n = std::min(text.size(), kBufferSize - used());
    std::memcpy(end_, text.data(), n);
    end_ += n;
    text.remove_prefix(n);
    if (used() == kBufferSize) flush();
  }
}

void TextOutput::spill() {
  assert(used() >= kBufferSize && used() - kBufferSize < kSpare);
  const std::size_t rest = used() - kBufferSize;
  end_ = buffer_ + kBufferSize;
  flush();
  std::memcpy(buffer_, buffer_ + kBufferSize, rest);
  end_ = buffer_ + rest;
}

void TextOutput::wrote(const char* data, std::size_t size) {
  if (size == 0) return;
  if (data[size - 1] == '\n') {
    wroteLines(size);
    return;
  }
  // A stream with a keeper hands over one line at a time: a part of one
  // ends no line, so the last whole line still ends where it did.
  assert(keeper_ == nullptr || std::memchr(data, '\n', size) == nullptr);
  written_ += size;
  last_ = data[size - 1];
}

void TextOutput::fail(int error) {
  // An error of 0 would leave the stream good.
  assert(error != 0);
  if (!good()) return;
  error_ = error;
  if (keeper_ != nullptr) keeper_->afterFailure(whole_);
}
