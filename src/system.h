// What the program asks of its operating system: the standard streams and
// store.dat as handles, bytes read and written as they are, and a few
// questions about files and terminals. Every failure is an errno value
// (ENOSPC, EACCES, ...) with a text of the same words on every system, so
// that a message reads the same wherever the program runs. One source file
// per system implements it: system_posix.cc, system_windows.cc.
#ifndef STUDREC_SYSTEM_H_
#define STUDREC_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace sys {

// An open file, pipe, device or terminal.
enum class Handle : std::intptr_t {};
inline constexpr Handle kNoHandle{-1};

Handle standardInput();
Handle standardOutput();
Handle standardError();

// How a line of a message on standard error ends: as a text stream of the
// system's C library ends it, LF on POSIX and CR LF on Windows.
std::string_view messageLineEnd();

// The words for the errno value `error`, e.g. "No space left on device".
const char* errorText(int error);

// What one call moved, and the errno of its failure (0 if none). A call
// that an interruption from outside (a signal, a Ctrl+C) cut short before
// it moved anything fails with EINTR, to be made again.
struct Transfer {
  std::size_t size;
  int error;
};

// At most `size` bytes; none, with no error, at the end of the input. An
// input that another program left unable to wait (non-blocking) fails with
// EAGAIN while it has nothing: see waitForInput().
Transfer read(Handle handle, char* data, std::size_t size);
// After a read that failed with EAGAIN: waits until `handle` has something
// to read, or its end, or an interruption from outside comes. Where reads
// wait instead, as on Windows, nothing calls it.
void waitForInput(Handle handle);
// One write, which may take only part of the bytes. A handle that cannot
// take any without waiting fails with EAGAIN where the system can tell
// (see waitForRoom()); elsewhere the write waits.
Transfer write(Handle handle, const char* data, std::size_t size);
Transfer writeGathered(Handle handle, std::span<const std::string_view> pieces);

// A regular file (a disk file: it has a size and a place to write at), a
// device that holds nothing (a terminal, the null device), or anything else
// (a pipe, a socket).
enum class Kind { regular, device, other };

struct Opened {
  Handle handle;
  Kind kind;
  int error;
};
// Opens `path` for writing only, without emptying it: a missing file is
// created with the system's usual rights for a new file (on POSIX, mode
// 0666 less the umask). The handle is none of the standard streams' (which
// a closed one would otherwise give away) and is not inherited by programs
// the program starts. Where the system can tell, a handle that is not a
// regular file fails a write that would wait with EAGAIN instead (see
// waitForRoom()). On Windows the file is opened without delete sharing,
// so that it cannot be removed or renamed while the run holds it; on
// POSIX it can be, which namesFile() tells.
Opened openForWriting(const char* path);
// Whether `path` still leads to the file open as `handle`: false when
// nothing is there any more, or another file was put in its place. True
// where the system cannot tell.
bool namesFile(const char* path, Handle handle);
// An exclusive lock for this run, not waited for: 0, EWOULDBLOCK when
// another run holds it, or another errno where the file system has none.
int lock(Handle handle);
// Whether both handles are the same file.
bool sameFile(Handle a, Handle b);
// Whether `path` leads to the file open as `handle`: false where either
// cannot be looked at, unlike namesFile().
bool sameFile(const char* path, Handle handle);
// Whether the regular file open as `handle` holds more than `size` bytes;
// true where the system cannot tell.
bool longerThan(Handle handle, std::uint64_t size);
int resize(Handle handle, std::uint64_t size);
// Waits until what was written is on stable storage.
int sync(Handle handle);
int close(Handle handle);

Kind kindOf(Handle handle);
// A terminal: a terminal device on POSIX, a console on Windows.
bool isTerminal(Handle handle);
// Whether both handles are one terminal, by whatever names they were
// opened (on POSIX also /dev/tty, the process's own terminal).
bool sameTerminal(Handle a, Handle b);
// Whether the terminal shows what is typed at it as it is typed.
bool echoes(Handle terminal);
// Whether a read from `handle` would return at once; false where the system
// cannot tell, which costs no more than a sync that was not needed.
bool inputWaiting(Handle handle);

}  // namespace sys

#endif  // STUDREC_SYSTEM_H_
