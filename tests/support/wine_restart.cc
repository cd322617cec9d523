// The start that wine failed, as wine_restart.h states it.
#include "support/wine_restart.h"

#include <sys/stat.h>

#include <iostream>

namespace wine_restart {

namespace {

// The first start counts too: starts 1 and 2 may be followed by another, start 3 may not.
constexpr int kStarts = 3;

}  // namespace

FileState stateOf(const std::string& path) {
  struct stat st {};
  // Any lstat failure gives the default state, so a store missing both before and after compares
  // equal. A symbolic link is judged itself, not its target.
  if (lstat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool mayStartAgain(int start) { return start < kStarts; }

bool failedStart(int status, bool wroteAByte, const std::string& store,
                 const FileState& before) {
  return status == 1 && !wroteAByte && stateOf(store) == before;
}

void sayStartingAgain(const std::string& program) {
  std::cerr << "wine did not start " << program << ": starting it again\n";
}

}  // namespace wine_restart
