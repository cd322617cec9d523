// Drives a program at a real console, for tests: starts it on a console,
// types at it with key events as a keyboard does, and compares what the
// console's screen shows and the program's exit status with what the
// script expects. It needs no display and no terminal: without a console
// of its own it gives the program a console without a window and attaches
// to it.
//
//   console_driver SCRIPT PROGRAM [ARGS...]
//
// SCRIPT holds one step a line, then a line `expect` and the screen
// expected, one line a row with the blanks on the right dropped, and last
// the line `exit status N`:
//   prompt TEXT   wait until the text just before the cursor ends with TEXT
//   wait TEXT     wait until TEXT is anywhere on the screen
//   type TEXT     type TEXT: \r is Enter, ^Z Ctrl+Z, ^C Ctrl+C, \\ a
//                 backslash
// A first line `ignore ^C` starts the program with Ctrl+C ignored, as a
// program inherits it from its parent.
// A TEXT in double quotes is what lies between them, blanks at its ends
// too. The status is 0 when the screen and the exit status are as
// expected, 1 when not (both are then shown), 124 when a step or the
// program's end timed out, and 2 for a bad script.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 20000;

HANDLE screen = INVALID_HANDLE_VALUE;
HANDLE keyboard = INVALID_HANDLE_VALUE;

std::wstring widen(const std::string& text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

std::string narrow(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// The screen's rows, blanks on the right dropped, down to the last row
// with text or the cursor; and where the cursor is.
struct Screen {
  std::vector<std::wstring> rows;
  COORD cursor{};
};

Screen readScreen() {
  Screen shown;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return shown;
  shown.cursor = info.dwCursorPosition;
  std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
  std::size_t used = static_cast<std::size_t>(shown.cursor.Y) + 1;
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), info.dwSize.X, COORD{0, y},
                                &got);
    std::wstring text = row.substr(0, got);
    text.erase(text.find_last_not_of(L' ') + 1);
    if (!text.empty()) used = std::max(used, static_cast<std::size_t>(y) + 1);
    shown.rows.push_back(text);
  }
  shown.rows.resize(used);
  return shown;
}

bool atCursor(const Screen& shown, const std::wstring& text) {
  std::wstring row = shown.rows[static_cast<std::size_t>(shown.cursor.Y)];
  row.resize(static_cast<std::size_t>(shown.cursor.X), L' ');
  return row.ends_with(text);
}

bool anywhere(const Screen& shown, const std::wstring& text) {
  for (const std::wstring& row : shown.rows) {
    if (row.find(text) != std::wstring::npos) return true;
  }
  return false;
}

template <typename Test>
bool waitFor(Test test) {
  const ULONGLONG start = GetTickCount64();
  while (!test(readScreen())) {
    if (GetTickCount64() - start > kTimeoutMs) return false;
    Sleep(10);
  }
  return true;
}

// A key going down and up, both with the character, as a keyboard sends
// them; but a control character only with the key going down, since the
// console takes a Ctrl+C from every record that carries one.
void press(WORD key, wchar_t character, DWORD controls) {
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
    event.bKeyDown = i == 0;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = key;
    event.wVirtualScanCode =
        static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    const bool control = (controls & LEFT_CTRL_PRESSED) != 0;
    event.uChar.UnicodeChar = i == 0 || !control ? character : 0;
    event.dwControlKeyState = controls;
  }
  DWORD written = 0;
  WriteConsoleInputW(keyboard, records, 2, &written);
}

void type(const std::wstring& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'\\' && i + 1 < text.size()) {
      c = text[++i];
      if (c == L'r') {
        press(VK_RETURN, L'\r', 0);
        continue;
      }
    } else if (c == L'^' && i + 1 < text.size() &&
               (text[i + 1] == L'Z' || text[i + 1] == L'C')) {
      const wchar_t letter = text[++i];
      press(letter, static_cast<wchar_t>(letter - L'A' + 1), LEFT_CTRL_PRESSED);
      continue;
    }
    const SHORT scan = VkKeyScanW(c);
    press(static_cast<WORD>(scan & 0xff), c,
          (scan & 0x100) ? SHIFT_PRESSED : 0);
  }
}

// The command line, each argument quoted as the C runtime splits them.
std::wstring commandLine(int argc, char** argv, int first) {
  std::wstring line;
  for (int i = first; i < argc; ++i) {
    if (!line.empty()) line += L' ';
    line += L'"';
    std::size_t slashes = 0;
    for (wchar_t c : widen(argv[i])) {
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      line.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
      slashes = 0;
      line += c;
    }
    line.append(2 * slashes, L'\\');
    line += L'"';
  }
  return line;
}

HANDLE openConsole(const wchar_t* name) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                     OPEN_EXISTING, 0, nullptr);
}

// A Ctrl+C typed at the console reaches every program on it: this one
// stays, to report the screen.
BOOL WINAPI stay(DWORD) { return TRUE; }

void report(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Starts the program on a console that this driver can type at and read.
// With a console of its own (wine gives one to a program started on a
// terminal) the driver shares it; without one, and without a display for
// a console window, the program gets a console without a window, and the
// driver attaches to it once the program has made it.
bool start(int argc, char** argv, int first, PROCESS_INFORMATION& process) {
  HANDLE existing = openConsole(L"CONOUT$");
  DWORD mode = 0;
  const bool shared =
      existing != INVALID_HANDLE_VALUE && GetConsoleMode(existing, &mode);
  if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (shared) {
    keyboard = openConsole(L"CONIN$");
    screen = openConsole(L"CONOUT$");
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = keyboard;
    startup.hStdOutput = screen;
    startup.hStdError = screen;
  } else {
    FreeConsole();
  }
  // The program ends with the driver, however the driver ends: it runs in
  // a job that kills what it holds once its last handle is closed, as the
  // system closes a killed driver's handles.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job == nullptr ||
      !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return false;
  }
  std::wstring command = commandLine(argc, argv, first);
  const DWORD flags = CREATE_SUSPENDED | (shared ? 0 : CREATE_NO_WINDOW);
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, shared, flags,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  if (!AssignProcessToJobObject(job, process.hProcess)) {
    TerminateProcess(process.hProcess, 124);
    return false;
  }
  ResumeThread(process.hThread);
  if (!shared) {
    const ULONGLONG begun = GetTickCount64();
    while (!AttachConsole(process.dwProcessId)) {
      if (GetTickCount64() - begun > kTimeoutMs) return false;
      Sleep(5);
    }
    keyboard = openConsole(L"CONIN$");
    screen = openConsole(L"CONOUT$");
  }
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(stay, TRUE);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: console_driver SCRIPT PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  std::ifstream script(argv[1], std::ios::binary);
  std::vector<std::string> steps;
  std::string expected;
  bool expecting = false;
  for (std::string line; std::getline(script, line);) {
    if (expecting) {
      expected += line + "\n";
    } else if (line == "expect") {
      expecting = true;
    } else if (!line.empty()) {
      steps.push_back(line);
    }
  }
  if (!expecting) {
    std::fprintf(stderr, "console_driver: no screen expected in %s\n", argv[1]);
    return 2;
  }
  const bool ignoreCtrlC = !steps.empty() && steps.front() == "ignore ^C";
  if (ignoreCtrlC) steps.erase(steps.begin());
  // The program inherits the driver's ignoring of Ctrl+C; the driver's own
  // handler takes it again once the program runs.
  if (ignoreCtrlC) SetConsoleCtrlHandler(nullptr, TRUE);
  PROCESS_INFORMATION process{};
  if (!start(argc, argv, 2, process)) {
    std::fprintf(stderr, "console_driver: cannot start %s: error %lu\n",
                 argv[2], GetLastError());
    return 2;
  }
  int status = 0;
  for (const std::string& step : steps) {
    const std::size_t space = step.find(' ');
    const std::string verb = step.substr(0, space);
    std::wstring text =
        space == std::string::npos ? L"" : widen(step.substr(space + 1));
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') {
      text = text.substr(1, text.size() - 2);
    }
    bool done = true;
    if (verb == "prompt") {
      done =
          waitFor([&](const Screen& shown) { return atCursor(shown, text); });
    } else if (verb == "wait") {
      done =
          waitFor([&](const Screen& shown) { return anywhere(shown, text); });
    } else if (verb == "type") {
      type(text);
    } else {
      std::fprintf(stderr, "console_driver: unknown step: %s\n", step.c_str());
      status = 2;
      break;
    }
    if (!done) {
      report("timed out at: " + step + "\n");
      status = 124;
      break;
    }
  }
  if (status == 0 &&
      WaitForSingleObject(process.hProcess, kTimeoutMs) != WAIT_OBJECT_0) {
    report("timed out waiting for the program to end\n");
    status = 124;
  }
  if (status != 0) TerminateProcess(process.hProcess, 124);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  std::string shown;
  for (const std::wstring& row : readScreen().rows) shown += narrow(row) + "\n";
  shown += "exit status " + std::to_string(exitCode) + "\n";
  if (status != 0) {
    report(shown);
    return status;
  }
  if (shown != expected) {
    report("the screen and status:\n" + shown + "expected:\n" + expected);
    return 1;
  }
  return 0;
}
