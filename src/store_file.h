// store.dat for the whole run, from its opening to its close, with its
// lines written through lines(). A regular file is locked for the run and
// emptied only once the lock is held, so that a file another run holds is
// left as it is (where the file system has no locks, none is held); it is
// never one of the program's own standard streams, which would lose the
// records or the answers; after a failed write it is cut back to the end
// of its last whole line; and it is synced to stable storage before the
// program waits at a terminal and at the end, whenever lines were written
// since the last sync. Before each sync, the run makes sure that the name
// store.dat still leads to the file it writes: once the file was removed
// or another put in its place, the run fails, as after a failed write, and
// the lines stay where they went. Any other file (a named pipe, a device)
// is written as it is.
#ifndef STUDREC_STORE_FILE_H_
#define STUDREC_STORE_FILE_H_

#include <cstdint>
#include <string>

#include "system.h"
#include "text_input.h"
#include "text_output.h"

class StoreFile final : public TextInput::BeforeRead,
                        private TextOutput::Keeper {
 public:
  explicit StoreFile(const char* path);
  // Closes the file if close() has not, without a word.
  ~StoreFile();
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  // Empty when the file is open, else why it is not: "in use by another
  // run", "it is also the standard output" (or input, or error), or the
  // system's reason.
  const std::string& openFailure() const { return openFailure_; }
  // Whether the file that could not be opened is also the program's
  // standard error (a device aside), where a message would change it.
  bool isStandardError() const { return isStandardError_; }
  // Whether the file is a terminal, which shows the lines on a screen.
  bool isTerminal() const { return terminal_; }
  TextOutput& lines() { return lines_; }

  // Before a read from `input` (a terminal) that would wait: syncs the
  // lines written since the last sync, so that what a person typed and saw
  // taken is on disk while the program waits. False when the sync failed,
  // which fails lines().
  bool beforeRead(sys::Handle input) override;
  // Flushes, syncs as above, and closes. False when a write, a sync or the
  // close failed.
  bool close();
  // Why a write, a sync or the close failed, and why the cut back after it
  // failed if it did: "No space left on device; cannot cut it back to its
  // last whole line: Operation not permitted"; or "it was removed or
  // replaced during the run".
  std::string writeFailure() const;

 private:
  // The file opened for the run, or why not.
  struct Opening {
    sys::Handle handle;
    bool regular;
    bool terminal;
    bool isStandardError;
    std::string failure;
  };
  static Opening open(const char* path);
  StoreFile(const char* path, Opening opening);

  void afterFailure(std::uint64_t whole) override;
  bool sync();

  std::string path_;
  sys::Handle handle_;
  bool regular_;
  bool terminal_;
  bool isStandardError_;
  std::string openFailure_;
  TextOutput lines_;
  std::uint64_t synced_ = 0;
  int cutError_ = 0;
  bool replaced_ = false;
};

#endif  // STUDREC_STORE_FILE_H_
