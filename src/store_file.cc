#include "store_file.h"

#include <cassert>
#include <cerrno>
#include <utility>

namespace {

struct StandardStream {
  sys::Handle (*handle)();
  const char* name;
};

const StandardStream kStandardStreams[] = {
    {sys::standardInput, "input"},
    {sys::standardOutput, "output"},
    {sys::standardError, "error"},
};

// Whether standard error is the file at `path`, open as `opened` where it
// could be opened, so that a message would be written into it. A device
// holds nothing that a message could change.
bool standardErrorIs(const char* path, sys::Handle opened) {
  const sys::Handle error = sys::standardError();
  if (sys::kindOf(error) == sys::Kind::device) return false;
  return opened == sys::kNoHandle ? sys::sameFile(path, error)
                                  : sys::sameFile(opened, error);
}

}  // namespace

StoreFile::Opening StoreFile::open(const char* path) {
  sys::Opened opened = sys::openForWriting(path);
  if (opened.error != 0) {
    return {sys::kNoHandle, false, false, standardErrorIs(path, sys::kNoHandle),
            sys::errorText(opened.error)};
  }
  const bool regular = opened.kind == sys::Kind::regular;
  std::string failure;
  // Any other failure to lock means the file system has no locks: the run
  // goes on without one.
  if (regular && sys::lock(opened.handle) == EWOULDBLOCK) {
    failure = "in use by another run";
  }
  // Written as the shell's redirection of a standard stream, the file
  // would lose the records under the prompts, or its answers before they
  // are read. A device holds nothing to lose.
  for (const StandardStream& stream : kStandardStreams) {
    if (failure.empty() && opened.kind != sys::Kind::device &&
        sys::sameFile(opened.handle, stream.handle())) {
      failure = std::string("it is also the standard ") + stream.name;
    }
  }
  if (failure.empty() && regular) {
    if (int error = sys::resize(opened.handle, 0)) {
      failure = sys::errorText(error);
    }
  }
  if (!failure.empty()) {
    const bool isError = standardErrorIs(path, opened.handle);
    sys::close(opened.handle);
    return {sys::kNoHandle, false, false, isError, failure};
  }
  return {opened.handle, regular,
          opened.kind == sys::Kind::device && sys::isTerminal(opened.handle),
          false, ""};
}

StoreFile::StoreFile(const char* path) : StoreFile(path, open(path)) {}

StoreFile::StoreFile(const char* path, Opening opening)
    : path_(path),
      handle_(opening.handle),
      regular_(opening.regular),
      terminal_(opening.terminal),
      isStandardError_(opening.isStandardError),
      openFailure_(std::move(opening.failure)),
      lines_(handle_, this) {
  assert((handle_ == sys::kNoHandle) == !openFailure_.empty());
  // A file that is standard error too is refused.
  assert(!isStandardError_ || handle_ == sys::kNoHandle);
}

StoreFile::~StoreFile() { close(); }

bool StoreFile::beforeRead(sys::Handle input) {
  assert(sys::isTerminal(input));
  // Input already there, such as a pasted block, is read without a wait,
  // so it does not pay for a sync.
  if (!regular_ || lines_.written() == synced_ || sys::inputWaiting(input)) {
    return true;
  }
  return sync();
}

bool StoreFile::sync() {
  if (regular_ && lines_.good() && lines_.written() != synced_) {
    // Synced under another name, or none, the records would be safe where
    // nobody looks for them.
    if (!sys::namesFile(path_.c_str(), handle_)) {
      replaced_ = true;
      lines_.fail(ENOENT);
      return false;
    }
    int error = sys::sync(handle_);
    if (error == 0) {
      synced_ = lines_.written();
    } else {
      lines_.fail(error);
    }
  }
  return lines_.good();
}

bool StoreFile::close() {
  if (handle_ == sys::kNoHandle) return lines_.good();
  lines_.flush();
  sync();
  const sys::Handle handle = std::exchange(handle_, sys::kNoHandle);
  // Closed, the file can no longer be cut back.
  regular_ = false;
  if (int error = sys::close(handle)) lines_.fail(error);
  return lines_.good();
}

std::string StoreFile::writeFailure() const {
  if (replaced_) return "it was removed or replaced during the run";
  std::string failure = sys::errorText(lines_.error());
  if (cutError_ != 0) {
    failure += "; cannot cut it back to its last whole line: ";
    failure += sys::errorText(cutError_);
  }
  return failure;
}

// The file itself says whether part of a line went out, not the count of
// the bytes written: under wine, a fault signal sent inside a write fails
// it, as having moved nothing, after the system took all of it.
void StoreFile::afterFailure(std::uint64_t whole) {
  if (regular_ && sys::longerThan(handle_, whole)) {
    if (int error = sys::resize(handle_, whole)) cutError_ = error;
  }
}
