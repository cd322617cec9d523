#include "record_entry.h"

#include <cstdint>
#include <string_view>

#include "console.h"
#include "studrec.h"
#include "text_output.h"

Entry enterRecords(Console& console, TextOutput& file, std::string& error) {
  Studrec record;
  std::int32_t count = 0;
  console.say("No of records to create: ");
  if (!console.readInteger("number of records", count)) {
    error = console.failure();
    return Entry::answerFailed;
  }
  const std::string text = std::to_string(count);
  const std::string_view countLine[] = {text};
  file.writeLine(countLine);
  if (!file.good()) return Entry::writeFailed;
  // Wider than the count, so that a count of 2147483647 ends the loop.
  for (std::int64_t i = 1; i <= count; ++i) {
    if (!record.readFromConsole(console)) {
      // A sync before a wait for the answers may have failed instead.
      if (!file.good()) return Entry::writeFailed;
      error = "record " + std::to_string(i) + ": " + console.failure();
      return Entry::answerFailed;
    }
    record.writeRecord(file);
    if (!file.good()) return Entry::writeFailed;
  }
  return Entry::complete;
}
