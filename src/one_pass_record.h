// A record read and laid out in one pass, straight from the buffered input
// to its line in store.dat's output buffer, for the common case; every
// other record is left to Studrec::readFromConsole() and writeRecord().
//
// It takes a record when what is buffered, without reading more, holds
// all that the dialogue reads for it: a name of fewer than 256 bytes with
// no byte 0, 2 or 8 and its line feed, a sex letter that is accepted, a
// weight that quickWeightText or else quickNumber takes and an age that
// quickAgeText or else quickInteger takes, each with the character after
// it. Then it writes the record's four prompts and takes its answers as
// read, as readFromConsole() would, and hands the line that writeRecord()
// would write to the file.
//
// Why the line is the same: the name is copied and upper-cased eight bytes
// at a time with the same rule as upperCase() (a to z only), and a name
// that holds a byte where that rule or the search for its line feed could
// go wrong (0, 2, 8) is left to the readers; the quick reads take only the
// forms they read exactly as the general readers do (quick_answers.h); the
// weight and age texts copied from the typed digits are the texts of the
// values those reads give (quick_answers.h says why), and any other value
// is written by the writers that writeRecord() uses; and the tail of the
// line is laid out by layOutTail(), as writeRecord()'s is.
#ifndef STUDREC_ONE_PASS_RECORD_H_
#define STUDREC_ONE_PASS_RECORD_H_

class Console;
class TextOutput;

// True when the record was read and its line handed to `file`; false with
// nothing read or written.
bool copyBufferedRecord(Console& console, TextOutput& file);

#endif  // STUDREC_ONE_PASS_RECORD_H_
