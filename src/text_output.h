// An output text stream over a system handle: every line feed goes out as
// CR LF and no other byte is changed. Output collects in a 512-byte buffer
// that goes to the system when it is full and on flush(); a line
// (writeLine(), writeLineInPlace()) goes with whatever was buffered before
// it in a single write, inside an InterruptGuard. A handle that cannot take
// more without waiting is waited for. After the first failed write the stream
// is bad: it remembers that write's errno and drops all later output, and its
// keeper, if it has one, hears of the failure.
#ifndef STUDREC_TEXT_OUTPUT_H_
#define STUDREC_TEXT_OUTPUT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

#include "interrupt_guard.h"
#include "system.h"

class TextOutput {
 public:
  static constexpr std::size_t kBufferSize = 512;
  // Room past the buffer for an ExpandedText.
  static constexpr std::size_t kSpare = 64;
  static constexpr std::string_view kLineEnd = "\r\n";

  // What a stream's failure means beyond it: store.dat cuts itself back to
  // its last whole line. Told inside the guard of the line that failed.
  // A stream with a keeper is written in lines alone, each handed to the
  // system as it is written, so that a part of a line that the system took
  // holds no line end.
  class Keeper {
   public:
    // The first `whole` bytes that went to the system end with a line end.
    // Those after them are not told: the write that failed may have moved
    // bytes that it did not count.
    virtual void afterFailure(std::uint64_t whole) = 0;

   protected:
    ~Keeper() = default;
  };

  // Writes to `handle`, which stays open when the stream is destroyed. With
  // a keeper, the stream also tells where its last whole line ended.
  explicit TextOutput(sys::Handle handle, Keeper* keeper = nullptr)
      : handle_(handle), keeper_(keeper) {}
  // Flushes.
  ~TextOutput() { flush(); }
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Before each line of this stream, what `first` holds goes to the system:
  // the prompts, where this stream's lines show on the same screen.
  void sendFirst(TextOutput& first) { first_ = &first; }

  void write(std::string_view text);
  // Writes the pieces, which hold no line feed, then a line end, and hands
  // them with whatever was buffered to the system in a single write, however
  // long the line. The system may still take a long line in several parts.
  void writeLine(std::span<const std::string_view> pieces);
  // Text whose line feeds are already CR LF: copied as it stands, with no
  // search for line feeds, into the room past the buffer if need be, before
  // the buffer is found full.
  // It holds at most kSpare bytes, as an ExpandedText's view() does.
  void writeExpanded(std::string_view text) {
    assert(text.size() <= kSpare);
    // Read before the copy, which the compiler cannot tell from a write to
    // it.
    char* const end = end_ + text.size();
    std::memcpy(end_, text.data(), text.size());
    end_ = end;
    if (end >= buffer_ + kBufferSize) [[unlikely]] {
      spill();
    }
  }
  // Lays out a line of at most `most` bytes after whatever is buffered, in
  // place: `layOut(at)` writes it at `at` and returns its end. Then ends the
  // line and hands it over as writeLine() does. False, with nothing
  // written, when the buffer has no room for such a line (writeLine() then
  // takes it).
  template <typename LayOut>
  bool writeLineInPlace(std::size_t most, LayOut layOut) {
    char* const start = end_;
    if (most + kLineEnd.size() > kBufferSize - used()) return false;
    char* end = layOut(start);
    // The line keeps to `most`, and the room checked above holds it and
    // its end: no sanitizer would see a line end written past the buffer,
    // which is a member.
    assert(end >= start && static_cast<std::size_t>(end - start) <= most);
    assert(buffer_ + kBufferSize - end >= std::ssize(kLineEnd));
    *end++ = '\r';
    *end++ = '\n';
    end_ = end;
    if (first_ != nullptr) [[unlikely]] {
      first_->flush();
    }
    InterruptGuard guard;
    flush();
    return true;
  }
  // Hands everything buffered to the system. False once the stream is bad.
  bool flush() {
    const std::size_t size = used();
    end_ = buffer_;
    if (size == 0 || !good()) return good();
    sys::Transfer first = sys::write(handle_, buffer_, size);
    // Most writes take the whole buffer, which a record line ends.
    if (first.size == size && buffer_[size - 1] == '\n') [[likely]] {
      wroteLines(size);
      return true;
    }
    finishFlush(first, size);
    return good();
  }
  // Makes the stream bad with `error`, an errno value (never 0), as a
  // failed write would.
  void fail(int error);

  bool good() const { return error_ == 0; }
  // The errno of the failure that made the stream bad; 0 while it is good.
  int error() const { return error_; }
  // Bytes handed to the system so far.
  std::uint64_t written() const { return written_; }
  // Whether the screen this stream writes to has its cursor at the start of
  // a line: nothing has gone out yet or the last byte that did was a line
  // feed, unless something shown since says otherwise (noteShown()).
  bool atLineStart() const { return last_ == '\n'; }
  // Something else put `last` on the screen after what went out: the
  // terminal's echo of a typed line, or a message on standard error.
  void noteShown(char last) { last_ = last; }

 private:
  std::size_t used() const { return static_cast<std::size_t>(end_ - buffer_); }
  // The rest of a flush whose first write, which moved `first`, did not
  // take all `size` bytes buffered or did not end in a line feed. Out of
  // line, so that the common flush saves no registers for it.
  [[gnu::noinline]] void finishFlush(sys::Transfer first, std::size_t size);
  // Copies `text` as it stands, handing the buffer over each time it fills.
  void writePlain(std::string_view text);
  // Hands over the full buffer, and keeps what lies past it.
  [[gnu::noinline]] void spill();
  // Notes that `data` went to the system.
  void wrote(const char* data, std::size_t size);
  // Notes that `size` bytes ending in a line feed went to the system.
  void wroteLines(std::size_t size) {
    written_ += size;
    whole_ = written_;
    last_ = '\n';
  }
  // After a write that took nothing and failed with `error`: waits for
  // room, or makes it again, or makes the stream bad.
  void failedWrite(int error);
  // Waits until the handle can take more after a write that failed with
  // EAGAIN; makes the stream bad when a signal ends the wait.
  void waitForRoom();

  sys::Handle handle_;
  Keeper* keeper_;
  TextOutput* first_ = nullptr;
  int error_ = 0;
  char last_ = '\n';
  // Bytes handed to the system, and how many of them end in a line feed.
  std::uint64_t written_ = 0;
  std::uint64_t whole_ = 0;
  char buffer_[kBufferSize + kSpare];
  // Where what is buffered ends.
  char* end_ = buffer_;
};

// Text with each line feed written as CR LF once, at compile time, for a
// stream's writeExpanded(): prompts, which a scripted run writes millions of
// times. Made of one or more string literals, one after the other; N is the
// room their expansion needs.
template <std::size_t N>
class ExpandedText {
  static_assert(N <= TextOutput::kSpare);

 public:
  template <std::size_t... Sizes>
  consteval explicit ExpandedText(const char (&... pieces)[Sizes]) {
    (append(pieces), ...);
  }
  constexpr std::string_view view() const { return {text_, size_}; }

 private:
  template <std::size_t Size>
  consteval void append(const char (&text)[Size]) {
    for (std::size_t i = 0; i + 1 < Size; ++i) {
      if (text[i] == '\n') text_[size_++] = '\r';
      text_[size_++] = text[i];
    }
  }

  char text_[N] = {};
  std::size_t size_ = 0;
};

template <std::size_t... Sizes>
ExpandedText(const char (&... pieces)[Sizes])
    -> ExpandedText<(... + (2 * Sizes))>;

#endif  // STUDREC_TEXT_OUTPUT_H_
