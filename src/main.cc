// studrec: asks for student records at the console and writes them to
// store.dat in the working directory. Arguments are ignored.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "interrupt_guard.h"
#include "record_entry.h"
#include "text_input.h"
#include "text_output.h"

namespace {

// A read from a regular file never waits, so prompts need not be pushed out
// before it; the output then goes in whole buffers.
bool mayWait(int fd) {
  struct stat st;
  return fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
}

int fail(const std::string& message) {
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
  if (!file.open("store.dat")) {
    return fail(std::string("cannot open store.dat: ") +
                std::strerror(file.error()));
  }
  std::string error;
  bool ok = enterRecords(console, file, error);
  if (!file.close() && ok) {
    ok = false;
    error = writeFailure(file);
  }
  out.flush();
  return ok ? 0 : fail(error);
}
