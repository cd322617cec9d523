// An input text stream over a file descriptor, in text mode: the system is
// asked for at most 512 bytes at a time (at a terminal that is one typed
// line), carriage returns are removed, and a byte 26 (Ctrl+Z) ends the input
// when it is the first byte of a read, or else drops itself and the rest of
// that read. The input also ends when a read returns nothing or fails; once
// ended it stays ended and the system is not asked again. An input that
// another program left non-blocking is waited for, as any other is. Just
// before the stream asks the system for more it flushes the tied output, so
// that a prompt is on the screen while the person types, and then tells its
// BeforeRead. A reader may ask for more before it has taken all that is
// buffered (readMore()), so that an answer that a read cut goes on from
// where it lies.
#ifndef STUDREC_TEXT_INPUT_H_
#define STUDREC_TEXT_INPUT_H_

#include <cassert>
#include <cstddef>
#include <string_view>

#include "system.h"

class TextOutput;

class TextInput {
 public:
  static constexpr std::size_t kReadSize = 512;
  // The most that readMore() keeps in front of what it reads.
  static constexpr std::size_t kKept = 64;
  static constexpr int kEnd = -1;

  // What must happen before each read from the system, once the prompt is
  // out; false ends the input there.
  class BeforeRead {
   public:
    virtual bool beforeRead(sys::Handle input) = 0;

   protected:
    ~BeforeRead() = default;
  };

  explicit TextInput(sys::Handle handle, TextOutput* tie = nullptr)
      : handle_(handle), tie_(tie) {}
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  void setBeforeRead(BeforeRead* beforeRead) { beforeRead_ = beforeRead; }
  // The tie writes to a terminal that echoes what this stream reads from
  // it: the tie is told where each read left the cursor. Only for a stream
  // with a tie.
  void echoOnTie() {
    assert(tie_ != nullptr);
    echoed_ = true;
  }

  // The next character as an unsigned char, or kEnd.
  int peek() {
    return next_ < end_ || readMore() ? static_cast<unsigned char>(*next_)
                                      : kEnd;
  }
  int get() {
    int c = peek();
    if (c != kEnd) ++next_;
    return c;
  }
  // The bytes after what is buffered that can be read too: first a zero
  // byte, which a scan for the characters of an answer can stop at without
  // asking for their end, then bytes of no meaning, so that eight bytes can
  // be looked at together from any place up to there.
  static constexpr std::size_t kReadAhead = 16;

  // What is buffered, after reading more if nothing is; empty at the end.
  // Both views are followed in storage by kReadAhead bytes that can be read.
  std::string_view buffered() {
    if (next_ == end_ && !readMore()) return {};
    return held();
  }
  // What is buffered, without reading more.
  std::string_view held() const {
    return std::string_view(next_, static_cast<std::size_t>(end_ - next_));
  }
  // Takes `n` characters of buffered() or held() as read.
  void consume(std::size_t n) {
    assert(n <= static_cast<std::size_t>(end_ - next_));
    next_ += n;
  }
  // Reads more from the system, keeping what is held, at most kKept bytes,
  // in front of it. False, with what was held still there, when the input
  // has ended or ends now.
  bool readMore();

  // Ends the input where it stands: what is buffered is dropped, and the
  // system is not asked again.
  void stop() {
    next_ = end_;
    ended_ = true;
  }

  // Whether the input ended, or was stopped.
  bool ended() const { return ended_; }
  // The errno of the read that failed and so ended the input; 0 if the
  // input ended normally or has not ended.
  int error() const { return error_; }

 private:
  sys::Handle handle_;
  TextOutput* tie_;
  BeforeRead* beforeRead_ = nullptr;
  bool echoed_ = false;
  bool ended_ = false;
  int error_ = 0;
  // Each read goes in at kKept, behind what readMore() kept; what is
  // buffered lies from next_ to end_.
  char buffer_[kKept + kReadSize + kReadAhead] = {};
  char* next_ = buffer_ + kKept;
  char* end_ = buffer_ + kKept;
};

#endif  // STUDREC_TEXT_INPUT_H_
