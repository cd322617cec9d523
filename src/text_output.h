// An output text stream over a file descriptor, as a DOS-era text stream
// writes: every line feed goes out as CR LF and no other byte is changed.
// Output collects in a 512-byte buffer that goes to the system when it is
// full, on flush() and on close(). A line that fills the buffer from its
// start is held whole instead, however long, and goes to the system in one
// write at its line end (or on flush()), so that a line started on an empty
// buffer is never split; only if memory runs out does it go in pieces.
// After the first failed write the stream is bad: it remembers that write's
// errno and drops all later output.
#ifndef STUDREC_TEXT_OUTPUT_H_
#define STUDREC_TEXT_OUTPUT_H_

#include <cstddef>
#include <string>
#include <string_view>

// From this call on, a SIGINT that comes while a stream writes to a file it
// opened takes effect once that write is done: a signal that ends the
// program cuts a write to a file short, and Ctrl+C must not leave part of a
// line in it. SIGINT stays ignored if it was.
void deferInterruptsDuringFileWrites();

class TextOutput {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // A closed stream; open() gives it a file.
  TextOutput() = default;
  // Writes to `fd`, which stays open when the stream is destroyed.
  explicit TextOutput(int fd);
  // Flushes, and closes the file if the stream opened it.
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // Creates `path`, or cuts it to empty, for writing only; a new file gets
  // mode 0666 less the umask. False, with error() set, if it cannot.
  bool open(const char* path);
  // Flushes and releases the file opened by open(). False on failure.
  bool close();

  void write(std::string_view text);
  void put(char c) {
    if (c == '\n') putPlain('\r');
    putPlain(c);
  }
  // Hands everything buffered to the system. False once the stream is bad.
  bool flush();

  bool good() const { return error_ == 0; }
  // The errno of the failure that made the stream bad; 0 while it is good.
  int error() const { return error_; }

 private:
  // Where the line under way began in buffer_, or kSplitLine when its start
  // has already gone to the system.
  static constexpr std::size_t kSplitLine = kBufferSize + 1;

  // Text without line feeds.
  void writePlain(const char* data, std::size_t size);
  void putPlain(char c) {
    if (!held_.empty()) {
      hold(&c, 1);
      return;
    }
    buffer_[used_++] = c;
    if (used_ == kBufferSize) bufferFull(0);
  }
  void endLine();
  // The buffer is full in the middle of a line, with `coming` more bytes of
  // it at hand.
  void bufferFull(std::size_t coming);
  void hold(const char* data, std::size_t size);
  void releaseHeld();
  void writeBuffer();
  void writeOut(const char* data, std::size_t size);

  int fd_ = -1;
  bool owned_ = false;
  int error_ = 0;
  std::size_t used_ = 0;
  std::size_t lineStart_ = 0;
  std::string held_;
  char buffer_[kBufferSize];
};

#endif  // STUDREC_TEXT_OUTPUT_H_
