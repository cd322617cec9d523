// studrec: asks for student records at the console and writes them to
// store.dat in the working directory. Arguments are ignored.
#include <cerrno>
#include <string>
#include <string_view>

#include "console.h"
#include "interrupt_guard.h"
#include "record_entry.h"
#include "store_file.h"
#include "system.h"
#include "text_input.h"
#include "text_output.h"

namespace {

constexpr char kFileName[] = "store.dat";

// Writes all of `text` to standard error. Where standard error cannot take
// it without waiting (a non-blocking pipe that is full), it waits for room
// as the prompts do, and a signal ends the wait as it ends the program
// anywhere else. A standard error that is closed or whose reader has gone
// cannot take the message, which is lost: nothing else changes.
void writeWhole(std::string_view text) {
  const sys::Handle err = sys::standardError();
  while (!text.empty()) {
    sys::Transfer t = sys::write(err, text.data(), text.size());
    if (t.error == EAGAIN) {
      // Outside a guard, a signal during the wait ends the program.
      waitForRoom(err, false);
    } else if (t.error != 0 || t.size == 0) {
      return;
    } else {
      text.remove_prefix(t.size);
    }
  }
}

// One line on standard error, in one write where the system takes it, so
// that another program's output to the same place does not come inside
// it. At a terminal that shows the prompts too, it starts on a line of its
// own.
void report(TextOutput& screen, bool sharedTerminal,
            const std::string& message) {
  const std::string_view lineEnd = sys::messageLineEnd();
  std::string line;
  if (sharedTerminal && !screen.atLineStart()) line += lineEnd;
  line += "studrec: ";
  line += message;
  line += lineEnd;
  writeWhole(line);
  screen.noteShown('\n');
}

}  // namespace

int main() {
  deferInterruptsInGuards();
  const sys::Handle in = sys::standardInput();
  const sys::Handle out = sys::standardOutput();
  const bool sharedTerminal = sys::sameTerminal(out, sys::standardError());
  Console console(in, out, sys::kindOf(in) != sys::Kind::regular);
  TextOutput& screen = console.output();
  TextInput& input = console.input();
  if (sharedTerminal && sys::sameTerminal(in, out) && sys::echoes(in)) {
    input.echoOnTie();
  }
  StoreFile store(kFileName);
  if (!store.openFailure().empty()) {
    // Into a standard error that is store.dat, the message would change
    // the file that a failed open leaves as it was: the status alone says
    // that the run failed.
    if (!store.isStandardError()) {
      report(
          screen, sharedTerminal,
          std::string("cannot open ") + kFileName + ": " + store.openFailure());
    }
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
