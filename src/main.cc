// studrec: asks for student records at the console and writes them to
// store.dat in the working directory. Arguments are ignored.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "interrupt_guard.h"
#include "record_entry.h"
#include "text_input.h"
#include "text_output.h"

namespace {

const std::string kFileName = "store.dat";

// A read from a regular file never waits, so prompts need not be pushed out
// before it; the output then goes in whole buffers.
bool mayWait(int fd) {
  struct stat st;
  return fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
}

bool sameTerminal(int a, int b) {
  struct stat sa, sb;
  return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

std::string writeFailureMessage(const TextOutput& file) {
  std::string message =
      "cannot write " + kFileName + ": " + std::strerror(file.error());
  if (file.cutError() != 0) {
    message += "; cannot cut it back to its last whole line: ";
    message += std::strerror(file.cutError());
  }
  return message;
}

int fail(const TextOutput& out, const std::string& message) {
  // At a terminal the message would otherwise follow the last prompt on its
  // line.
  if (!out.atLineStart() && sameTerminal(STDOUT_FILENO, STDERR_FILENO)) {
    std::fputc('\n', stderr);
  }
  std::fprintf(stderr, "studrec: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main() {
  deferInterruptsInGuards();
  TextOutput out(STDOUT_FILENO);
  TextInput in(STDIN_FILENO, mayWait(STDIN_FILENO) ? &out : nullptr);
  Console console(in, out);
  TextOutput file;
  if (!file.open(kFileName.c_str())) {
    return fail(
        out, "cannot open " + kFileName + ": " +
                 (file.error() == EWOULDBLOCK ? "in use by another run"
                                              : std::strerror(file.error())));
  }
  std::string error;
  Entry entry = enterRecords(console, file, error);
  // Closing syncs the file: its failure is a failed write too.
  bool closed = file.close();
  if (entry == Entry::writeFailed || (entry == Entry::complete && !closed)) {
    error = writeFailureMessage(file);
  }
  out.flush();
  return entry == Entry::complete && closed ? 0 : fail(out, error);
}
