// The run of the dialogue: asks how many records to create, writes that
// count as the first line of `file`, then fills and writes one record per
// count, every line flushed as it ends. Says how the run ended: every record
// written; an answer that could not be read (`error` then says which and
// why in one line, e.g. "record 2: cannot read the sex: end of input"); or a
// failed write to `file`, or a failed sync before a wait for an answer (its
// error() says why). The lines already written
// stay.
#ifndef STUDREC_RECORD_ENTRY_H_
#define STUDREC_RECORD_ENTRY_H_

#include <string>

class Console;
class TextOutput;

enum class Entry { complete, answerFailed, writeFailed };

Entry enterRecords(Console& console, TextOutput& file, std::string& error);

#endif  // STUDREC_RECORD_ENTRY_H_
