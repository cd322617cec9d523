// One student's record: the console dialogue that fills it and the line of
// store.dat that it becomes (record_line.h).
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
  // Writes the record's line and a line end, handed to the system in one
  // write (which the system may still take in parts, see
  // TextOutput::writeLine).
  void writeRecord(TextOutput& stream) const;

  std::string name;
  char sex = ' ';
  float weight = -1.0f;
  std::int32_t age = 0;
};

#endif  // STUDREC_STUDREC_H_
