// An output text stream over a file descriptor: every line feed goes out as
// CR LF and no other byte is changed. Output collects in a 512-byte buffer
// that goes to the system when it is full and on flush(); writeLine() hands a
// whole line over in one write. After the first failed write the stream is
// bad: it remembers that write's errno and drops all later output.
//
// A regular file that the stream opened itself is locked against other
// streams while open, and when a write fails after part of a line went out,
// the file is cut back to the end of its last whole line.
#ifndef STUDREC_TEXT_OUTPUT_H_
#define STUDREC_TEXT_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

class TextOutput {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // A closed stream; open() gives it a file.
  TextOutput() = default;
  // Writes to `fd`, which stays open when the stream is destroyed.
  explicit TextOutput(int fd);
  // Closes the file if the stream opened it, else flushes.
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Opens `path` for writing only, creating it with mode 0666 less the
  // umask. A regular file is then locked (an exclusive flock, not waited
  // for; where the file system has no locks, none is held) and only then
  // emptied, so that a file another stream holds is left as it is. False,
  // with error() set, if it cannot: EWOULDBLOCK when another holds the lock.
  bool open(const char* path);
  // Flushes, syncs a regular file to stable storage (fdatasync) and
  // releases the file opened by open(). False on failure, the sync's
  // included.
  bool close();

  void write(std::string_view text);
  // Writes the pieces, which hold no line feed, then a line end, and hands
  // them with whatever was buffered to the system in a single write, however
  // long the line. The system may still take a long line in several parts.
  void writeLine(std::span<const std::string_view> pieces);
  // Text whose line feeds are already CR LF, as in an ExpandedText: copied
  // as it stands, with no search for line feeds.
  void writeExpanded(std::string_view text) {
    if (text.size() < kBufferSize - used_) [[likely]] {
      std::memcpy(buffer_ + used_, text.data(), text.size());
      used_ += text.size();
    } else {
      writePlain(text);
    }
  }
  // A line laid out in place, without pieces: where its `size` bytes go,
  // with room for the line end after them, or nullptr when the buffer has
  // no such room (writeLine() then takes the line).
  char* lineRoom(std::size_t size) {
    return size + 2 <= kBufferSize - used_ ? buffer_ + used_ : nullptr;
  }
  // Ends the line laid out from lineRoom() up to `end` and hands it, with
  // whatever was buffered before it, to the system in a single write.
  void endLine(char* end) {
    *end++ = '\r';
    *end++ = '\n';
    used_ = static_cast<std::size_t>(end - buffer_);
    flush();
  }
  // Hands everything buffered to the system. False once the stream is bad.
  bool flush();

  bool good() const { return error_ == 0; }
  // The errno of the failure that made the stream bad; 0 while it is good.
  int error() const { return error_; }
  // The errno of a failed cut back to the last whole line, or 0.
  int cutError() const { return cutError_; }
  // Whether nothing has gone to the system yet or the last byte that did
  // was a line feed.
  bool atLineStart() const { return last_ == '\n'; }

 private:
  // The rest of a flush whose first write, which returned `n`, did not
  // take all `size` bytes buffered or did not end in a line feed. Out of
  // line, so that the common flush saves no registers for it.
  [[gnu::noinline]] void finishFlush(std::ptrdiff_t n, std::size_t size);
  // Copies `text` as it stands, handing the buffer over each time it fills.
  void writePlain(std::string_view text);
  // Notes that `data` went to the system; `lineFeeds` when it may hold
  // some.
  void wrote(const char* data, std::size_t size, bool lineFeeds);
  // Notes that `size` bytes ending in a line feed went to the system.
  void wroteLines(std::size_t size) {
    written_ += size;
    whole_ = written_;
    last_ = '\n';
  }
  // Makes the stream bad with `error`; a regular file that the stream
  // opened is cut back to the end of its last whole line.
  void failWith(int error);

  int fd_ = -1;
  bool owned_ = false;
  // A regular file that the stream opened: synced, and cut back on failure.
  bool regular_ = false;
  int error_ = 0;
  int cutError_ = 0;
  char last_ = '\n';
  // Bytes handed to the system, and how many of them end in a line feed.
  std::uint64_t written_ = 0;
  std::uint64_t whole_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

// Text with each line feed written as CR LF once, at compile time, for a
// stream's writeExpanded(): prompts, which a scripted run writes millions of
// times. Made of one or more string literals, one after the other; N is the
// room their expansion needs.
template <std::size_t N>
class ExpandedText {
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
