// The system layer on Windows, through the Win32 API alone. Every failure
// is turned into the errno value a POSIX system gives for the same thing,
// and worded by the program's own table in the C library's words there,
// so that a message reads the same on both.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "system.h"

namespace sys {

namespace {

HANDLE win(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

Handle ours(HANDLE handle) {
  return Handle{reinterpret_cast<std::intptr_t>(handle)};
}

// The errors a run can meet, as errno values.
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    // A pipe whose other end has gone: 232 on Windows, 233 under wine.
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_OPERATION_ABORTED:
      return EINTR;
    default:
      return EIO;
  }
}

int lastError() { return errnoOf(GetLastError()); }

// The counts of ReadFile and WriteFile are 32 bits wide; a bigger transfer
// goes in several calls, as a partial one.
DWORD countOf(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

// What a gathered write copies into one buffer, to hand it to one call: a
// line with its pieces usually fits; a longer one goes in several writes.
constexpr std::size_t kGatherSize = 1 << 16;

// `path` in UTF-16, as the wide calls take it; empty when it cannot be.
std::wstring widened(const char* path) {
  int size = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
  if (size == 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), size);
  return wide;
}

// `path` opened only to look at it, for as long as the caller needs; the
// file may be removed or renamed meanwhile. INVALID_HANDLE_VALUE where it
// cannot be, with the reason in GetLastError().
HANDLE lookAt(const char* path) {
  const std::wstring wide = widened(path);
  if (wide.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool isStandard(HANDLE handle) {
  return ours(handle) == standardInput() || ours(handle) == standardOutput() ||
         ours(handle) == standardError();
}

// Whether two disk files are one, or unknown where a query fails.
enum class Identity { same, other, unknown };

// Under wine, GetFileInformationByHandle fails for a standard stream that
// the shell redirected, and FileIdInfo gives it the file's id with a
// volume of 0. A volume of 0 is taken as unknown; the change time, to the
// 100 ns, must then agree too, so that files of two volumes that happen to
// share an id are not taken for one.
Identity compare(HANDLE a, HANDLE b) {
  FILE_ID_INFO ia, ib;
  if (!GetFileInformationByHandleEx(a, FileIdInfo, &ia, sizeof ia) ||
      !GetFileInformationByHandleEx(b, FileIdInfo, &ib, sizeof ib)) {
    return Identity::unknown;
  }
  if (std::memcmp(&ia.FileId, &ib.FileId, sizeof ia.FileId) != 0) {
    return Identity::other;
  }
  if (ia.VolumeSerialNumber != 0 && ib.VolumeSerialNumber != 0) {
    return ia.VolumeSerialNumber == ib.VolumeSerialNumber ? Identity::same
                                                          : Identity::other;
  }
  FILE_BASIC_INFO ba, bb;
  if (!GetFileInformationByHandleEx(a, FileBasicInfo, &ba, sizeof ba) ||
      !GetFileInformationByHandleEx(b, FileBasicInfo, &bb, sizeof bb)) {
    return Identity::unknown;
  }
  return ba.ChangeTime.QuadPart == bb.ChangeTime.QuadPart ? Identity::same
                                                          : Identity::other;
}

}  // namespace

// glibc's words for the errno values above and those the shared code
// uses itself. The C library here has texts of its own, and none for
// mingw's EWOULDBLOCK (140, apart from EAGAIN).
const char* errorText(int error) {
  switch (error) {
    case ENOSPC:
      return "No space left on device";
    case EACCES:
      return "Permission denied";
    case EROFS:
      return "Read-only file system";
    case EPIPE:
      return "Broken pipe";
    case ENOENT:
      return "No such file or directory";
    case ENOTDIR:
      return "Not a directory";
    case EISDIR:
      return "Is a directory";
    case EBADF:
      return "Bad file descriptor";
    case ENOMEM:
      return "Cannot allocate memory";
    case EFBIG:
      return "File too large";
    case EINVAL:
      return "Invalid argument";
    case EMFILE:
      return "Too many open files";
    case EINTR:
      return "Interrupted system call";
    case EIO:
      return "Input/output error";
    case ENOLCK:
      return "No locks available";
    case EAGAIN:
    case EWOULDBLOCK:
      return "Resource temporarily unavailable";
    default:
      return "Unknown error";
  }
}

Handle standardInput() { return ours(GetStdHandle(STD_INPUT_HANDLE)); }
Handle standardOutput() { return ours(GetStdHandle(STD_OUTPUT_HANDLE)); }
Handle standardError() { return ours(GetStdHandle(STD_ERROR_HANDLE)); }

std::string_view messageLineEnd() { return "\r\n"; }

Transfer read(Handle handle, char* data, std::size_t size) {
  DWORD got = 0;
  // A console read that Ctrl+C cuts short succeeds with nothing and says
  // so only in the last error, which a success leaves as it was.
  SetLastError(ERROR_SUCCESS);
  if (ReadFile(win(handle), data, countOf(size), &got, nullptr)) {
    if (got == 0 && GetLastError() == ERROR_OPERATION_ABORTED) {
      return {0, EINTR};
    }
    return {got, 0};
  }
  switch (DWORD error = GetLastError()) {
    // A message longer than the read: the rest is the next read's.
    case ERROR_MORE_DATA:
      return {got, 0};
    // The end of a pipe whose writer has gone.
    case ERROR_BROKEN_PIPE:
    case ERROR_HANDLE_EOF:
      return {0, 0};
    default:
      return {0, errnoOf(error)};
  }
}

// A read waits for its input: none fails with EAGAIN.
void waitForInput(Handle) {}

// A write to a pipe whose reader is slow waits: Windows has no write that
// fails instead for an anonymous pipe.
Transfer write(Handle handle, const char* data, std::size_t size) {
  DWORD written = 0;
  // A write that took part of the bytes before it failed moved them: the
  // next one tells the failure.
  if (WriteFile(win(handle), data, countOf(size), &written, nullptr) ||
      written != 0) {
    return {written, 0};
  }
  return {0, lastError()};
}

// WriteFileGather is only for unbuffered files of whole pages: the pieces
// are copied into one buffer instead, as much as it holds. A first piece
// that is larger goes as it lies.
Transfer writeGathered(Handle handle,
                       std::span<const std::string_view> pieces) {
  if (pieces.empty() || pieces.front().size() >= kGatherSize) {
    std::string_view first = pieces.empty() ? "" : pieces.front();
    return write(handle, first.data(), first.size());
  }
  std::vector<char> joined;
  joined.reserve(kGatherSize);
  for (std::string_view piece : pieces) {
    std::size_t room = kGatherSize - joined.size();
    joined.insert(joined.end(), piece.begin(),
                  piece.begin() + std::min(room, piece.size()));
    if (joined.size() == kGatherSize) break;
  }
  return write(handle, joined.data(), joined.size());
}

Opened openForWriting(const char* path) {
  const std::wstring wide = widened(path);
  if (wide.empty()) return {kNoHandle, Kind::other, lastError()};
  SECURITY_ATTRIBUTES notInherited{sizeof notInherited, nullptr, FALSE};
  // Sharing writes lets a second run open the file, so that the lock, not
  // the open, refuses it: without it the second open would fail as a
  // sharing violation, worded as a lack of permission.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &notInherited,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder is refused as access denied: say what it is.
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {kNoHandle, Kind::other, EISDIR};
      }
    }
    return {kNoHandle, Kind::other, errnoOf(error)};
  }
  // A standard stream that was closed leaves its handle's value behind,
  // which the file may be given: the dialogue would then go into the file.
  // Copies are taken until one has a value of its own.
  std::vector<HANDLE> taken;
  while (isStandard(file)) {
    taken.push_back(file);
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &file,
                         0, FALSE, DUPLICATE_SAME_ACCESS)) {
      int error = lastError();
      for (HANDLE copy : taken) CloseHandle(copy);
      return {kNoHandle, Kind::other, error};
    }
  }
  for (HANDLE copy : taken) CloseHandle(copy);
  return {ours(file), kindOf(ours(file)), 0};
}

// The run's own handle does not share deletion, so nothing on Windows can
// remove or rename the file while it is open; another system's program on
// the same file system (or the host of an emulator) still can.
bool namesFile(const char* path, Handle handle) {
  HANDLE named = lookAt(path);
  if (named == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
  }
  // Under wine, a query about a file that is there can fail (a fault
  // signal sent inside it): that tells nothing, and the file is not taken
  // for replaced.
  SetLastError(ERROR_SUCCESS);
  const DWORD type = GetFileType(named);
  const Identity identity = type == FILE_TYPE_DISK ? compare(named, win(handle))
                            : GetLastError() == ERROR_SUCCESS
                                ? Identity::other
                                : Identity::unknown;
  CloseHandle(named);
  return identity != Identity::other;
}

bool sameFile(const char* path, Handle handle) {
  HANDLE named = lookAt(path);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = sameFile(ours(named), handle);
  CloseHandle(named);
  return same;
}

// One byte at an offset that no file reaches: Windows locks keep other
// handles from the bytes they cover, and this one keeps out only a second
// run, as an advisory lock does, not a program that reads the records.
// The POSIX build locks the same byte, so that under wine the two meet.
int lock(Handle handle) {
  OVERLAPPED farByte{};
  farByte.Offset = 0xfffffffe;
  farByte.OffsetHigh = 0x7fffffff;
  if (LockFileEx(win(handle),
                 LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &farByte)) {
    return 0;
  }
  switch (DWORD error = GetLastError()) {
    case ERROR_LOCK_VIOLATION:
      return EWOULDBLOCK;
    // A file system without locks.
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return ENOLCK;
    default:
      return errnoOf(error);
  }
}

bool sameFile(Handle a, Handle b) {
  return kindOf(a) == Kind::regular && kindOf(b) == Kind::regular &&
         compare(win(a), win(b)) == Identity::same;
}

bool longerThan(Handle handle, std::uint64_t size) {
  LARGE_INTEGER now{};
  return !GetFileSizeEx(win(handle), &now) ||
         static_cast<std::uint64_t>(now.QuadPart) > size;
}

// The next write goes to the new end. A file of that size already is left
// alone: wine sets an end by writing a byte there first, so on a full disk
// even emptying an empty file would fail.
int resize(Handle handle, std::uint64_t size) {
  LARGE_INTEGER now{}, to{};
  to.QuadPart = static_cast<LONGLONG>(size);
  if (!GetFileSizeEx(win(handle), &now) ||
      !SetFilePointerEx(win(handle), to, nullptr, FILE_BEGIN)) {
    return lastError();
  }
  if (now.QuadPart == to.QuadPart) return 0;
  return SetEndOfFile(win(handle)) ? 0 : lastError();
}

int sync(Handle handle) {
  return FlushFileBuffers(win(handle)) ? 0 : lastError();
}

int close(Handle handle) { return CloseHandle(win(handle)) ? 0 : lastError(); }

// A console and the null device are character devices.
Kind kindOf(Handle handle) {
  switch (GetFileType(win(handle))) {
    case FILE_TYPE_DISK:
      return Kind::regular;
    case FILE_TYPE_CHAR:
      return Kind::device;
    default:
      return Kind::other;
  }
}

bool isTerminal(Handle handle) {
  DWORD mode = 0;
  return GetConsoleMode(win(handle), &mode) != 0;
}

// A program has at most one console.
bool sameTerminal(Handle a, Handle b) { return isTerminal(a) && isTerminal(b); }

// The echo bit of an output handle's mode means something else: only the
// console's input, which has input events, is asked.
bool echoes(Handle terminal) {
  DWORD mode = 0, events = 0;
  return GetConsoleMode(win(terminal), &mode) &&
         (mode & ENABLE_ECHO_INPUT) != 0 &&
         GetNumberOfConsoleInputEvents(win(terminal), &events);
}

// A console's read returns a line once Enter has been pressed: a read
// returns at once when a press of Enter is among the input events waiting,
// as after a paste. Other events (keys let go, the mouse) do not count.
// Any other handle may make the read wait.
bool inputWaiting(Handle handle) {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(win(handle), &count) || count == 0) {
    return false;
  }
  std::vector<INPUT_RECORD> events(count);
  DWORD got = 0;
  if (!PeekConsoleInputW(win(handle), events.data(), count, &got)) return false;
  return std::any_of(
      events.begin(), events.begin() + got, [](const INPUT_RECORD& event) {
        return event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
               event.Event.KeyEvent.uChar.UnicodeChar == L'\r';
      });
}

}  // namespace sys
