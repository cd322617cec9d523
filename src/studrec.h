// One student's record: the console dialogue that fills it and the line of
// store.dat that it becomes.
#ifndef STUDREC_STUDREC_H_
#define STUDREC_STUDREC_H_

#include <cstdint>
#include <string>

class Console;
class TextOutput;

class Studrec {
 public:
  // Asks for name, sex (again until it is F or M), weight and age. True when
  // all four were read; false as soon as one cannot be, with the reason in
  // console.failure(). A field is only ever overwritten by a read answer.
  bool readFromConsole(Console& console);
  // Writes recordLine() and a line end, handed to the system in one write
  // (which the system may still take in parts, see TextOutput::writeLine).
  void writeRecord(TextOutput& stream) const;

  std::string name;
  char sex = ' ';
  float weight = -1.0f;
  std::int32_t age = 0;
};

// A record read and laid out in one pass, straight from the buffered input
// to `file`'s buffer, in the common case: what is buffered, without reading
// more, holds all that the dialogue reads for the record, a name of fewer
// than 256 bytes with no byte 0, 2 or 8, a sex letter that is accepted, a
// weight that quickWeightText or else quickNumber takes and an age that
// quickAgeText or else quickInteger takes, each with the character after
// it. Then writes the record's prompts and takes its answers as read, as
// readFromConsole() does, and lays out the line that writeRecord() would
// write; returns its end, for file.endLine(). nullptr otherwise, with
// nothing read or written.
char* copyBufferedRecord(Console& console, TextOutput& file);

// Upper-cases a to z, up to the first zero byte; no other byte changes.
void upperCase(std::string& text);

// The record's line without its line end: the name left-aligned in at least
// 25 columns, the sex letter, the weight text in at least 5 and the age in
// at least 2, each filled with blanks on the right and never cut.
std::string recordLine(const Studrec& record);

#endif  // STUDREC_STUDREC_H_
