// The launcher that runs a Windows build's test programs under wine
// (tests/support/wine_launch.cc), with a shell script standing in for
// wine's program: /bin/sh as wine, the script as the program. The script
// counts its starts in a file of its folder, and fails as wine does, or
// ends as a program does, as each case asks.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/run_program.h"
#include "support/send_signal.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kScript = "starts.sh";
const std::string kAgain = "wine did not start starts.sh: starting it again\n";

// Runs the launcher on the script `body`, which runs in the run's folder,
// with `args` after it.
RunOptions launch(const TempDir& dir, const std::string& body,
                  std::vector<std::string> args = {}) {
  dir.write(kScript, "echo start >> starts\n" + body);
  std::vector<std::string> all = {"/bin/sh", kScript};
  all.insert(all.end(), args.begin(), args.end());
  return {.args = all, .program = STUDREC_WINE_LAUNCH};
}

// The script's part that fails its first `failing` starts as wine does:
// status 1, not a byte written, store.dat untouched.
std::string failingFirst(int failing) {
  return "[ \"$(wc -l < starts)\" -gt " + std::to_string(failing) +
         " ] || exit 1\n";
}

std::string repeated(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

// A start that ends as wine's failed start does is made again, at most
// three starts in all, each again with a line on standard error; one that
// wrote a byte, changed store.dat or ended otherwise stands, and its
// status is the launcher's.
TEST(WineLaunch, StartsAgainOnlyWhatWineFailedToStart) {
  struct Case {
    const char* what;
    int failing;
    // What the start after the failing ones does.
    const char* then;
    // store.dat before the run; none where null.
    const char* earlier;
    int status;
    int starts;
    std::string out, err;
  } cases[] = {
      {"a start that runs", 0, "echo out; echo err >&2", nullptr, 0, 1, "out\n",
       "err\n"},
      {"one failed start", 1, "echo out; echo err >&2", nullptr, 0, 2, "out\n",
       kAgain + "err\n"},
      {"two failed starts", 2, "echo out; echo err >&2", nullptr, 0, 3, "out\n",
       repeated(kAgain, 2) + "err\n"},
      {"three failed starts, the last stands", 3, "", nullptr, 1, 3, "",
       repeated(kAgain, 2)},
      {"a failed start beside an earlier store.dat", 1, "echo out", "kept", 0,
       2, "out\n", kAgain},
      {"status 1 after a byte on standard output", 0, "printf x; exit 1",
       nullptr, 1, 1, "x", ""},
      {"status 1 after a byte on standard error", 0, "printf x >&2; exit 1",
       nullptr, 1, 1, "", "x"},
      {"status 1 after a failed start and a message", 1,
       "echo failed >&2; exit 1", nullptr, 1, 2, "", kAgain + "failed\n"},
      {"status 1 and store.dat made", 0, "echo made > store.dat; exit 1",
       nullptr, 1, 1, "", ""},
      {"status 1 and store.dat emptied", 0, ": > store.dat; exit 1", "kept", 1,
       1, "", ""},
      {"status 1 and store.dat removed", 0, "rm store.dat; exit 1", "kept", 1,
       1, "", ""},
      {"status 0 and nothing written", 0, "exit 0", nullptr, 0, 1, "", ""},
      {"status 2 and nothing written", 0, "exit 2", nullptr, 2, 1, "", ""},
      {"status 255 and nothing written", 0, "exit 255", nullptr, 255, 1, "",
       ""},
      {"status 42 after writing", 0, "echo out; exit 42", nullptr, 42, 1,
       "out\n", ""},
      {"ended by SIGTERM and nothing written", 0, "kill -TERM $$", nullptr,
       128 + SIGTERM, 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.earlier != nullptr) dir.write("store.dat", c.earlier);
    RunResult r =
        runProgram(dir, launch(dir, failingFirst(c.failing) + c.then + "\n"));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.read("starts"), repeated("start\n", c.starts));
  }
}

// The program gets the launcher's standard input and its arguments as
// they are.
TEST(WineLaunch, HandsOnStandardInputAndArguments) {
  const std::string printArgs = "for a; do printf '[%s]\\n' \"$a\"; done\n";
  struct Case {
    const char* what;
    Stdin from;
    std::string body;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"input from a file", Stdin::file, "cat", {}, "typed\nlines\n"},
      {"input from a pipe", Stdin::pipe, "cat", {}, "typed\nlines\n"},
      {"no argument", Stdin::file, printArgs, {}, ""},
      {"arguments with spaces, quotes and none",
       Stdin::file,
       printArgs,
       {"--gtest_list_tests", "two words", "", "'\"$x"},
       "[--gtest_list_tests]\n[two words]\n[]\n['\"$x]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options = launch(dir, c.body, c.args);
    options.input = "typed\nlines\n";
    options.from = c.from;
    RunResult r = runProgram(dir, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// What the program writes passes on as it is written, not once it ends:
// a test that waits for a line sees it while the program runs.
TEST(WineLaunch, PassesEachStreamOnAsItIsWritten) {
  struct Case {
    const char* what;
    const char* stream;
    bool toErr;
  } cases[] = {
      {"standard output", "", false},
      {"standard error", ">&2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The program waits, at most 20 s, for the file that the test makes
    // once it has seen the first line.
    RunOptions options =
        launch(dir, std::string("echo ready ") + c.stream +
                        "\ni=0; while [ ! -e go ] && [ $i -lt 2000 ]; do "
                        "sleep 0.01; i=$((i+1)); done\necho done " +
                        c.stream + "\n");
    (c.toErr ? options.errFile : options.outFile) = "seen";
    RunResult r;
    std::thread run([&] { r = runProgram(dir, options); });
    EXPECT_TRUE(dir.waitFor("seen", "ready\n"));
    dir.write("go", "");
    run.join();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("seen"), "ready\ndone\n");
  }
}

// Where the launcher's standard output takes no more, the program's writes
// fail as they would there: with SIGPIPE, or where the launcher was
// started with SIGPIPE ignored, with an error.
TEST(WineLaunch, AStreamThatTakesNoMoreFailsTheProgramsWrites) {
  struct Case {
    const char* what;
    int ignoredSignal;
    int status;
  } cases[] = {
      {"SIGPIPE as it comes", 0, 128 + SIGPIPE},
      {"SIGPIPE ignored", SIGPIPE, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options =
        launch(dir,
               "i=0; while [ $i -lt 100000 ]; do echo x || exit 3; "
               "i=$((i+1)); done; exit 4\n");
    options.to = Stdout::brokenPipe;
    options.ignoredSignal = c.ignoredSignal;
    RunResult r = runProgram(dir, options);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, c.status);
  }
}

// Whether `pid`, a child of this process, ends within `timeout` by
// SIGKILL; it is reaped.
bool killedWithin(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    int wstatus = 0;
    if (waitpid(pid, &wstatus, WNOHANG) == pid) {
      return WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGKILL;
    }
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// Expects `pid`, by now a child of this process, to be killed within 10 s;
// where it runs on, it is killed here, so that the test leaves nothing
// running.
void expectKilled(pid_t pid) {
  if (killedWithin(pid, 10s)) return;
  ADD_FAILURE() << "process " << pid << " was not killed";
  if (sendSignalBelow(getpid(), pid, SIGKILL)) waitpid(pid, nullptr, 0);
}

// wine ends with the launcher, and the launcher with the process that
// started it, as when ctest ends a test whose time ran out, or ends
// itself: nothing that the launcher started runs on.
TEST(WineLaunch, NothingRunsOnOnceTheLauncherOrItsParentEnds) {
  // What the killed processes leave is handed to this process, which
  // reaps them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const bool parentKilled : {false, true}) {
    SCOPED_TRACE(parentKilled ? "the launcher's parent killed"
                              : "the launcher killed");
    TempDir dir;
    RunOptions options = launch(dir, "echo $$ $PPID > pids\nexec sleep 60\n");
    if (parentKilled) {
      options.args.insert(options.args.begin(),
                          {"-c", "\"$0\" \"$@\" & wait", options.program});
      options.program = "/bin/sh";
    }
    Running run(dir, options);
    std::string pids;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((pids = dir.read("pids")).find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
    }
    pid_t wine = 0, launcher = 0;
    ASSERT_EQ(std::sscanf(pids.c_str(), "%d %d", &wine, &launcher), 2) << pids;
    run.signal(SIGKILL);
    if (parentKilled) expectKilled(launcher);
    expectKilled(wine);
    EXPECT_EQ(run.finish().status, 128 + SIGKILL);
  }
}

}  // namespace
