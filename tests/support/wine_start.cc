// The start of a Windows program under wine: the harness's side of the
// start that wine failed (wine_restart.h), and what the tests see
// otherwise of a program under wine (its standard error's line ends, its
// status after Ctrl+C, the mounts its server sees).
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_internals.h"
#include "support/run_program.h"
#include "support/wine_restart.h"

namespace {

using harness::Clock;
using harness::FileState;
using harness::stateOf;

#ifdef STUDREC_WINDOWS_PROGRAM
// In the child: standard input, output and error on the null device.
void nullStreams() {
  int null = open("/dev/null", O_RDWR);
  if (null < 0) _exit(125);
  for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
  close(null);
}

// Runs `argv` with no streams of its own and waits for it: true when it
// succeeded.
bool runQuietly(std::vector<std::string> argv) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    nullStreams();
    std::vector<char*> words;
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);
    execvp(words[0], words.data());
    _exit(127);
  }
  int wstatus = 0;
  return waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) &&
         WEXITSTATUS(wstatus) == 0;
}
#endif

// Only a Windows program is started again: wine fails starts, not this
// machine.
#ifdef STUDREC_WINDOWS_PROGRAM
constexpr bool kUnderWine = true;
#else
constexpr bool kUnderWine = false;
#endif

}  // namespace

namespace harness {

bool mayStartAgain(bool tested, int start) {
  return kUnderWine && tested && wine_restart::mayStartAgain(start);
}

bool failedStart(const RunResult& result, const std::string& store,
                 const FileState& before) {
  return wine_restart::failedStart(
      result.status, !result.out.empty() || !result.err.empty(), store, before);
}

void sayStartingAgain() { wine_restart::sayStartingAgain("studrec.exe"); }

// The program runs once a byte is in its output files, or store.dat is
// locked or not as it was; at most 20 s are waited for that or its end.
// A run that ended is left to be reaped.
bool startFailed(pid_t pid, const std::string& outPath,
                 const std::string& errPath, const std::string& store,
                 const FileState& before) {
  auto wrote = [&] {
    return stateOf(outPath).size != 0 || stateOf(errPath).size != 0;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < deadline) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info,
               WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      const int status =
          info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
      return wine_restart::failedStart(status, wrote(), store, before);
    }
    if (wrote() || stateOf(store) != before || lockHeld(store)) return false;
    usleep(1000);
  }
  return false;
}

}  // namespace harness

std::string errorLines(std::string written) {
#ifdef STUDREC_WINDOWS_PROGRAM
  std::string lines;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\r' && i + 1 < written.size() &&
        written[i + 1] == '\n') {
      continue;
    }
    if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r')) {
      lines += "\\n";
    } else {
      lines += written[i];
    }
  }
  return lines;
#else
  return written;
#endif
}

int statusAfter(int signal) {
#ifdef STUDREC_WINDOWS_PROGRAM
  // STATUS_CONTROL_C_EXIT is 0xC000013A.
  if (signal == SIGINT) return 0x3a;
#endif
  return 128 + signal;
}

bool emulatorSeesOwnMounts() {
#ifdef STUDREC_WINDOWS_PROGRAM
  // The server is found by the prefix's device and inode, which the
  // overlay changes; what the server writes stays in the overlay.
  const char* prefix = std::getenv("WINEPREFIX");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string wine = prefix ? prefix : home + "/.wine";
  std::string scratch =
      std::filesystem::temp_directory_path() / "studrec-wine.XXXXXX";
  if (mkdtemp(scratch.data()) == nullptr ||
      mount("studrec-wine", scratch.c_str(), "tmpfs", 0, nullptr) != 0) {
    return false;
  }
  std::filesystem::create_directory(scratch + "/upper");
  std::filesystem::create_directory(scratch + "/work");
  const std::string layers = "lowerdir=" + wine + ",upperdir=" + scratch +
                             "/upper,workdir=" + scratch + "/work";
  if (mount("overlay", wine.c_str(), "overlay", 0, layers.c_str()) != 0) {
    return false;
  }
  // Kept alive for the test process, and started with its streams on the
  // null device: the first program of a server starts wine's own services,
  // which would keep that program's standard error, and a test would wait
  // for it to end.
  if (!runQuietly({"wineserver", "-p"})) return false;
  std::atexit([] { runQuietly({"wineserver", "-k"}); });
  return runQuietly({STUDREC_EMULATOR, "cmd", "/c", "exit"});
#else
  return true;
#endif
}
