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
  // Text without line feeds.
  void writePlain(std::string_view text);
  // Notes that `data` went to the system; `lineFeeds` when it may hold
  // some.
  void wrote(const char* data, std::size_t size, bool lineFeeds);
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

#endif  // STUDREC_TEXT_OUTPUT_H_
