// Runs the built studrec the way people do, in a directory of its own: with
// standard input from a regular file, a pipe, or a terminal, every run bounded
// by a timeout.
#ifndef STUDREC_TESTS_RUN_PROGRAM_H_
#define STUDREC_TESTS_RUN_PROGRAM_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

enum class Stdin { file, pipe, closed, directory };

struct RunOptions {
  std::string input;
  Stdin from = Stdin::file;
  std::vector<std::string> args;
  bool closeStdout = false;
  // When running as root: drop to an unprivileged user, so that file
  // permissions apply as they do to everyone else.
  bool unprivileged = false;
  // Address-space limit in bytes for the program; 0 for none.
  unsigned long long memoryLimit = 0;
  std::chrono::milliseconds timeout{20000};
};

struct RunResult {
  std::string out;
  std::string err;
  // The exit status, or 128 plus the signal that ended the program.
  int status = -1;
  bool timedOut = false;
};

// A fresh directory for one run, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The whole content of a regular file in the directory; "<missing>" if
  // there is none of that name.
  std::string read(const std::string& name) const;
  void write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

RunResult runProgram(const TempDir& dir, const RunOptions& options);

// The program at a pseudo-terminal with echo and output processing off, so
// that the bytes read back are the program's own.
class Terminal {
 public:
  explicit Terminal(const TempDir& dir);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Waits until the output so far ends with `text`; false on timeout.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Types `text`; a line end in it completes a line as Enter does.
  void type(const std::string& text);
  // Ctrl+D: ends the input when typed at the start of a line.
  void endOfInput();
  // Waits for the program to end and returns its output and status.
  RunResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  const std::string& output() const { return out_; }

 private:
  bool readSome(std::chrono::milliseconds timeout);

  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
};

#endif  // STUDREC_TESTS_RUN_PROGRAM_H_
