// The run of the dialogue: asks how many records to create, writes that
// count as the first line of `file`, then fills and writes one record per
// count, every line flushed as it ends. True when every record was written;
// otherwise `error` says in one line why the dialogue stopped, and the lines
// already written stay.
#ifndef STUDREC_RECORD_ENTRY_H_
#define STUDREC_RECORD_ENTRY_H_

#include <string>

class Console;
class TextOutput;

bool enterRecords(Console& console, TextOutput& file, std::string& error);

// "cannot write store.dat: <reason>" for the stream's failure.
std::string writeFailure(const TextOutput& file);

#endif  // STUDREC_RECORD_ENTRY_H_
