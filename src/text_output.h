// An output text stream over a file descriptor, as a DOS-era text stream
// writes: every line feed goes out as CR LF and no other byte is changed.
// Output collects in a 512-byte buffer that goes to the system when it is
// full and on flush(); writeLine() hands a whole line over in one write.
// After the first failed write the stream is bad: it remembers that write's
// errno and drops all later output.
#ifndef STUDREC_TEXT_OUTPUT_H_
#define STUDREC_TEXT_OUTPUT_H_

#include <cstddef>
#include <span>
#include <string_view>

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
  // Writes the pieces, which hold no line feed, then a line end, and hands
  // them with whatever was buffered to the system in a single write, however
  // long the line: a line is in the file whole or not at all.
  void writeLine(std::span<const std::string_view> pieces);
  // Hands everything buffered to the system. False once the stream is bad.
  bool flush();

  bool good() const { return error_ == 0; }
  // The errno of the failure that made the stream bad; 0 while it is good.
  int error() const { return error_; }

 private:
  // Text without line feeds.
  void writePlain(std::string_view text);

  int fd_ = -1;
  bool owned_ = false;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

#endif  // STUDREC_TEXT_OUTPUT_H_
