// An output text stream over a file descriptor, as a DOS-era text stream
// writes: every line feed goes out as CR LF and no other byte is changed.
// Output collects in a 512-byte buffer that goes to the system when it is
// full, on flush() and on close(). After the first failed write the stream
// is bad: it remembers that write's errno and drops all later output.
#ifndef STUDREC_TEXT_OUTPUT_H_
#define STUDREC_TEXT_OUTPUT_H_

#include <cstddef>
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
  void put(char c) { write(std::string_view(&c, 1)); }
  // Hands everything buffered to the system. False once the stream is bad.
  bool flush();

  bool good() const { return error_ == 0; }
  // The errno of the failure that made the stream bad; 0 while it is good.
  int error() const { return error_; }

 private:
  void writeOut(const char* data, std::size_t size);

  int fd_ = -1;
  bool owned_ = false;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
};

#endif  // STUDREC_TEXT_OUTPUT_H_
