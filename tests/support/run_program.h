// Runs the built studrec the way people do, in a directory of its own: with
// standard input from a regular file, a pipe, or a terminal, every run bounded
// by a timeout. A run can also be fed as it goes and signalled (Running).
// A run that times out or is given up is killed with all that it started,
// and the process that a test starts is killed when the test process ends.
// A start of a Windows program that wine failed is made again
// (wine_restart.h).
#ifndef STUDREC_TESTS_SUPPORT_RUN_PROGRAM_H_
#define STUDREC_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

enum class Stdin { file, pipe, closed, directory };
// Where the program's standard output goes: a pipe the test reads; closed;
// the full device; a pipe whose reader has gone. RunOptions::outFile sends
// it to a file instead.
enum class Stdout { pipe, closed, full, brokenPipe };

struct RunOptions {
  std::string input;
  Stdin from = Stdin::file;
  // With Stdin::file: a file to read instead of `input`, for input made once
  // and used by many runs.
  std::string inputPath;
  std::vector<std::string> args;
  // A command and its arguments that run the program (given as the next
  // argument), such as a tracer; empty to run it directly.
  std::vector<std::string> launcher;
  // Where not empty, a program of this machine to run instead of the
  // tested one: as it is, without the emulator, and with its standard
  // error kept as it wrote it.
  std::string program;
  Stdout to = Stdout::pipe;
  // Where not empty, a file in the run's folder that standard output, or
  // standard error, goes to instead, as a shell's > or 2> sends it: emptied
  // first, or appended to as >> does.
  std::string outFile;
  bool appendOut = false;
  std::string errFile;
  // Standard error closed, as a shell's 2>&- leaves it.
  bool errClosed = false;
  // When running as root: drop to an unprivileged user, so that file
  // permissions apply as they do to everyone else.
  bool unprivileged = false;
  // Address-space limit in bytes for the program; 0 for none.
  unsigned long long memoryLimit = 0;
  std::chrono::milliseconds timeout{20000};
  // The run is to end as a start that wine failed ends: with status 1, not
  // a byte written, and store.dat as it was. It is never made again, which
  // could change nothing.
  bool endsUnseen = false;
  // File-size limit in bytes for the program (RLIMIT_FSIZE, as `ulimit -f`
  // sets it; SIGXFSZ keeps its default action). 0 for none.
  unsigned long long fileSizeLimit = 0;
  // Open-file limit for the program (RLIMIT_NOFILE, as `ulimit -n` sets
  // it): one more than the highest descriptor it may open. 0 for none.
  unsigned long long openFileLimit = 0;
  // Lets the program dump core, as where core dumps are on.
  bool coreDumps = false;
  // A signal the program starts with ignored, as under nohup; 0 for none.
  int ignoredSignal = 0;
  // A signal the program starts with blocked, as a parent may leave it; 0
  // for none.
  int blockedSignal = 0;
  // Standard input left non-blocking (O_NONBLOCK on its open file), as a
  // parent program may leave it.
  bool nonBlockingInput = false;
};

struct RunResult {
  std::string out;
  std::string err;
  // The exit status, or 128 plus the signal that ended the program.
  int status = -1;
  bool timedOut = false;
  bool coreDumped = false;
  // The program's peak resident memory in KiB.
  long peakKiB = 0;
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
  // Waits until the file holds `content`; false on timeout.
  bool waitFor(
      const std::string& name, const std::string& content,
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

RunResult runProgram(const TempDir& dir, const RunOptions& options);

// Whether a run holds the lock on the file at `path`, a record lock on its
// byte at 2^63 - 2; false where there is no such file.
bool lockHeld(const std::string& path);

// What the program wrote to standard error, with its lines ending in LF as
// a POSIX program ends them: a Windows program's C runtime ends them with
// CR LF. A line feed there without its CR is left as the two characters
// `\n`, so that it shows in a comparison. RunResult::err of the tested
// program has been through it.
std::string errorLines(std::string written);

// The status the program's parent sees when `signal` ends it: 128 plus
// the signal; but a Windows program, to which wine hands a SIGINT as
// Ctrl+C, ends itself with STATUS_CONTROL_C_EXIT, of which the parent
// sees the low byte.
int statusAfter(int signal);

// Once, in a mount namespace that the test process has just made its own:
// lets the program see the mounts made there. wine's programs have their
// files opened by a server, which sees the mounts of the namespace it
// started in: the namespace gets a server of its own, for the rest of the
// test process, through an overlay on wine's prefix. False when that
// fails.
bool emulatorSeesOwnMounts();

// The program with standard input from a pipe that the test writes as the
// run goes on, so that the input may be larger than memory and the program
// may be signalled part-way. Its output collects in files, so it never waits
// on the test to read it. Takes args, the launcher, the program,
// unprivileged, the limits, core dumps and the ignored signal from the
// options; the input is sent with send(), or read from options.inputPath
// when that is set.
class Running {
 public:
  Running(const TempDir& dir, const RunOptions& options);
  // Kills the program, and all that it started, if it still runs.
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Writes `text` to the program's input; false once the program has stopped
  // reading it, or after `timeout`.
  bool send(std::string_view text,
            std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void closeInput();
  // Sends signal `number` to pid(); before a start, or after finish(),
  // that fails the test and sends nothing.
  void signal(int number);
  pid_t pid() const { return pid_; }
  // Waits until the program waits in a read of its standard input, and
  // returns its process: pid() itself, or the one below a launcher; -1 on
  // timeout.
  pid_t waitUntilReading(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits for the program to end, then returns its output and status.
  RunResult finish(
      std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  // One start of the program.
  void launch(const TempDir& dir, const RunOptions& options);

  std::string outPath_, errPath_;
  // Whether the program is the tested one, not RunOptions::program.
  bool tested_;
  int input_ = -1;
  pid_t pid_ = -1;
};

// Whether the process `pid`, a child of this one, has ended within
// `timeout`, looked at without reaping it, so that finish() still can.
bool endsWithin(pid_t pid, std::chrono::milliseconds timeout);

// Where the program's standard error goes when it runs at a terminal.
enum class Stderr { sameTerminal, pipe, otherTerminal };

// Where the program at a terminal reads its answers from.
enum class TerminalInput {
  // The terminal, where type() types.
  terminal,
  // The same terminal, opened by the name /dev/tty.
  devTty,
  // A regular file or a pipe that holds TerminalOptions::input.
  file,
  pipe,
  // A terminal of its own with the terminal's defaults, where type() types;
  // its echo is not on the screen that the test reads.
  otherTerminal,
};

struct TerminalOptions {
  TerminalInput in = TerminalInput::terminal;
  std::string input;
  // Standard output to the terminal, opened by the name /dev/tty.
  bool outByName = false;
  Stderr err = Stderr::sameTerminal;
  // The terminal does not echo what is typed, as after `stty -echo`.
  bool echoOff = false;
  // Standard input left non-blocking, as a program that crashed may leave
  // a terminal. At the terminal its open file is standard output's too.
  bool nonBlocking = false;
  // Runs the program as RunOptions::launcher does.
  std::vector<std::string> launcher;
};

// The program at a pseudo-terminal with the terminal's defaults: what is
// typed is echoed, and the program's line feeds go out as CR LF, so the
// bytes read back are what a person sees on the screen.
class Terminal {
 public:
  explicit Terminal(const TempDir& dir, const TerminalOptions& options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Waits until the screen so far ends with `text`, shown since the last
  // typing; false on timeout.
  bool waitFor(const std::string& text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until the program waits in a read of what is typed, as a person
  // is slower to type than the program is to ask; false on timeout.
  bool waitUntilReading(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Types `text`; a line end in it completes a line as Enter does.
  void type(const std::string& text);
  // Ctrl+D: ends the input when typed at the start of a line.
  void endOfInput();
  // Waits for the program to end and returns the screen as `out`, standard
  // error as `err` where it went elsewhere, and the status.
  RunResult finish(
      std::chrono::milliseconds timeout = std::chrono::seconds(10));
  const std::string& screen() const { return out_; }

 private:
  bool readSome(std::chrono::milliseconds timeout);

  int master_ = -1;
  // Where type() types: the terminal, or the other one that is standard
  // input.
  int keyboard_ = -1;
  int otherMaster_ = -1;
  // Standard error's side for the test: a pipe's or the other terminal's.
  int err_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  // The screen's size when the test last typed.
  std::size_t typedAt_ = 0;
};

// Whether strace runs here, for the tests that trace the program's calls
// or make them fail.
bool haveStrace();
// A launcher that runs the program under strace, tracing `calls` into the
// file `trace`, and making them fail as `inject` says (an -e inject=
// argument without its leading "inject=") unless it is empty; only the
// calls on the file at `path` where that is given.
std::vector<std::string> traced(const std::string& trace,
                                const std::string& calls,
                                const std::string& inject = "",
                                const std::string& path = "");
// The calls in a trace, each without the process number that strace -f
// puts first and with its arguments cut to the first.
std::vector<std::string> tracedCalls(const std::string& trace);

#endif  // STUDREC_TESTS_SUPPORT_RUN_PROGRAM_H_
