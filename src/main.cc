// studrec: asks for student records at the console and writes them to
// store.dat in the working directory. Arguments are ignored.
#include <cstdio>
#include <string>

#include "console.h"
#include "interrupt_guard.h"
#include "record_entry.h"
#include "store_file.h"
#include "system.h"
#include "text_input.h"
#include "text_output.h"

namespace {

constexpr char kFileName[] = "store.dat";

// One line on standard error. At a terminal that shows the prompts too, it
// starts on a line of its own.
void report(TextOutput& screen, bool sharedTerminal,
            const std::string& message) {
  if (sharedTerminal && !screen.atLineStart()) std::fputc('\n', stderr);
  std::fprintf(stderr, "studrec: %s\n", message.c_str());
  screen.noteShown('\n');
}

}  // namespace

int main() {
  deferInterruptsInGuards();
  const sys::Handle in = sys::standardInput();
  const sys::Handle out = sys::standardOutput();
  const bool sharedTerminal = sys::sameTerminal(out, sys::standardError());
  TextOutput screen(out);
  // A read from a regular file never waits, so prompts need not be pushed
  // out before it; the output then goes in whole buffers.
  TextInput input(in,
                  sys::kindOf(in) == sys::Kind::regular ? nullptr : &screen);
  if (sharedTerminal && sys::sameTerminal(in, out) && sys::echoes(in)) {
    input.echoOnTie();
  }
  Console console(input, screen);
  StoreFile store(kFileName);
  if (!store.openFailure().empty()) {
    report(
        screen, sharedTerminal,
        std::string("cannot open ") + kFileName + ": " + store.openFailure());
    return 1;
  }
  // On a screen, a line of store.dat follows the prompts that asked for it.
  if (store.isTerminal()) store.lines().sendFirst(screen);
  if (sys::isTerminal(in)) input.setBeforeRead(&store);
  std::string error;
  Entry entry = enterRecords(console, store.lines(), error);
  bool closed = store.close();
  screen.flush();
  if (entry == Entry::answerFailed) report(screen, sharedTerminal, error);
  // Closing syncs the file: its failure is a failed write too, even after
  // an answer that failed.
  if (entry == Entry::writeFailed || !closed) {
    report(
        screen, sharedTerminal,
        std::string("cannot write ") + kFileName + ": " + store.writeFailure());
  }
  return entry == Entry::complete && closed ? 0 : 1;
}
