#include "text_input.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text_output.h"

namespace {
constexpr char kCtrlZ = 26;
}  // namespace

bool TextInput::readMore() {
  const auto kept = static_cast<std::size_t>(end_ - next_);
  assert(kept <= kKept);
  if (ended_) return false;
  char* const start = buffer_ + kKept;
  std::memmove(start - kept, next_, kept);
  next_ = start - kept;
  end_ = start;
  for (;;) {
    // A line typed at an echoing terminal before the prompt went out shows
    // before the prompt, not after it.
    const bool typedAhead = echoed_ && sys::inputWaiting(handle_);
    const std::uint64_t shown = typedAhead ? tie_->written() : 0;
    if (tie_ != nullptr) tie_->flush();
    if (beforeRead_ != nullptr && !beforeRead_->beforeRead(handle_)) {
      ended_ = true;
      break;
    }
    sys::Transfer read = sys::read(handle_, start, kReadSize);
    if (read.error == EINTR) continue;
    // An input that a parent left non-blocking has nothing yet: it is
    // waited for as any other, the prompt already shown.
    if (read.error == EAGAIN) {
      sys::waitForInput(handle_);
      continue;
    }
    error_ = read.error;
    auto n = static_cast<std::ptrdiff_t>(read.size);
    // At a terminal the typed line is on the screen, with the line end
    // that the Enter key echoed, unless a prompt went out after it.
    if (echoed_ && n > 0 && !(typedAhead && tie_->written() != shown)) {
      tie_->noteShown(start[n - 1]);
    }
    if (n == 0 || start[0] == kCtrlZ) {
      ended_ = true;
      break;
    }
    auto* end = static_cast<char*>(std::memchr(start, kCtrlZ, read.size));
    if (end == nullptr) end = start + n;
    // Most reads hold no carriage return; memchr tells so at a fraction of
    // the cost of moving every byte.
    char* cr = static_cast<char*>(
        std::memchr(start, '\r', static_cast<std::size_t>(end - start)));
    if (cr != nullptr) end = std::remove(cr, end, '\r');
    end_ = end;
    *end_ = '\0';
    // A read of only carriage returns, or of carriage returns before a byte
    // 26, brings nothing: read again.
    if (end_ > start) return true;
  }
  *end_ = '\0';
  return false;
}
