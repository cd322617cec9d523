// studrec with every record taking the answer readers: the program's own
// streams, store file, record and line, but not the one-pass record, so
// that bench/run can show what that saves. It runs only what the benchmark
// feeds it: answers from a regular file, every one of them good.
//
//   studrec_readers_only < input > /dev/null
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "store_file.h"
#include "studrec.h"
#include "system.h"
#include "text_input.h"
#include "text_output.h"

int main() {
  TextOutput screen(sys::standardOutput());
  // A regular file never makes a read wait: no prompt is flushed first.
  TextInput input(sys::standardInput());
  Console console(input, screen);
  StoreFile store("store.dat");
  std::int32_t count = 0;
  console.say("No of records to create: ");
  if (!store.openFailure().empty() ||
      !console.readInteger("number of records", count)) {
    return 1;
  }
  console.dropChar();
  const std::string text = std::to_string(count);
  const std::string_view countLine[] = {text};
  store.lines().writeLine(countLine);
  Studrec record;
  for (std::int64_t i = 1; i <= count; ++i) {
    if (!record.readFromConsole(console)) return 1;
    record.writeRecord(store.lines());
  }
  return store.close() ? 0 : 1;
}
