#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/streams.h"

namespace {

HANDLE win(sys::Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

sys::Handle ours(HANDLE handle) {
  return sys::Handle{reinterpret_cast<std::intptr_t>(handle)};
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s: error %lu\n", what, GetLastError());
  std::abort();
}

// Room for everything a test writes before it looks: a write that does not
// fit waits for a reader.
constexpr DWORD kPipeRoom = 1 << 22;

// A name that no other pipe or file of this machine's tests has.
std::wstring uniqueName() {
  static std::atomic<unsigned> made{0};
  return L"studrec-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(made++);
}

}  // namespace

PacketPipe::PacketPipe() {
  const std::wstring name = L"\\\\.\\pipe\\" + uniqueName();
  HANDLE server = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT |
          PIPE_REJECT_REMOTE_CLIENTS,
      1, kPipeRoom, kPipeRoom, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) fail("CreateNamedPipeW");
  HANDLE client = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (client == INVALID_HANDLE_VALUE) fail("CreateFileW");
  if (!ConnectNamedPipe(server, nullptr) &&
      GetLastError() != ERROR_PIPE_CONNECTED) {
    fail("ConnectNamedPipe");
  }
  read_ = ours(server);
  write_ = ours(client);
}

void PacketPipe::closeReading() { CloseHandle(win(read_)); }

void PacketPipe::closeWriteEnd() { closeWriting(); }

// A pipe has no half to shut: the writing end is closed, and the reader
// still gets what was sent before its end.
void PacketPipe::closeWriting() {
  if (!writing_) return;
  writing_ = false;
  CloseHandle(win(write_));
}

bool PacketPipe::send(std::string_view packet) {
  DWORD written = 0;
  if (WriteFile(win(write_), packet.data(), static_cast<DWORD>(packet.size()),
                &written, nullptr)) {
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
      error == ERROR_PIPE_NOT_CONNECTED) {
    return false;
  }
  fail("WriteFile");
}

std::vector<std::string> PacketPipe::writes() {
  std::vector<std::string> all;
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(win(read_), nullptr, 0, nullptr, &waiting, nullptr) ||
        waiting == 0) {
      break;
    }
    // A message longer than the buffer comes in several reads.
    std::string message;
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      BOOL whole = ReadFile(win(read_), buffer, sizeof buffer, &got, nullptr);
      message.append(buffer, got);
      if (whole) break;
      if (GetLastError() != ERROR_MORE_DATA) fail("ReadFile");
    }
    all.push_back(std::move(message));
  }
  return all;
}

// Deleted when closed, so a test leaves nothing behind.
FailingHandle::FailingHandle(Fails fails) {
  wchar_t folder[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0) fail("GetTempPathW");
  const std::wstring path = folder + uniqueName();
  HANDLE file = CreateFileW(
      path.c_str(),
      (fails == Fails::reads ? GENERIC_WRITE : GENERIC_READ) | DELETE, 0,
      nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("CreateFileW");
  handle_ = ours(file);
  error_ = EACCES;
  words_ = "Permission denied";
}

FailingHandle::~FailingHandle() { CloseHandle(win(handle_)); }
