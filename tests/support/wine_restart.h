// The start that wine failed, and what is done about it. Now and then wine
// fails to start a program at all: it ends with status 1 before the
// program runs, so not a byte is written and store.dat in the program's
// folder is as it was. Such a start, and only such a start, is made again,
// at most twice, each time with a line on standard error that says so; any
// other end is the program's own and stands. The program itself ends so
// where its message cannot be seen, as when it is refused with store.dat
// as its standard error; the tests that make it end so say it
// (RunOptions::endsUnseen).
//
// Both ways that the tests start a Windows program hold to it:
// wine_launch.cc, through which CMake and ctest run the Windows build's
// test programs, and the program tests' harness (wine_start.cc), which
// starts wine itself so that the program has its streams as they are.
#ifndef STUDREC_TESTS_SUPPORT_WINE_RESTART_H_
#define STUDREC_TESTS_SUPPORT_WINE_RESTART_H_

#include <sys/types.h>

#include <string>

namespace wine_restart {

// What a start may have done to store.dat: made it, replaced it, written
// it.
struct FileState {
  bool there = false;
  ino_t inode = 0;
  off_t size = 0;
  long changed = 0, changedNs = 0;
  bool operator==(const FileState&) const = default;
};
FileState stateOf(const std::string& path);

// Whether a start, the `start`th (from 1), may be followed by another
// should wine have failed it.
bool mayStartAgain(int start);

// Whether a start that ended with `status` (128 plus the signal, for one
// that a signal ended) was one that wine failed: status 1, not a byte
// written, and store.dat at `store` as it was `before`.
bool failedStart(int status, bool wroteAByte, const std::string& store,
                 const FileState& before);

// The line on standard error that says that `program` is started again.
void sayStartingAgain(const std::string& program);

}  // namespace wine_restart

#endif  // STUDREC_TESTS_SUPPORT_WINE_RESTART_H_
