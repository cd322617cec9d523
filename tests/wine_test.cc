// The Windows program under wine, where only wine can show it: a named
// pipe as store.dat, whose reader stops reading; SIGINTs sent to wine,
// which hands each to the program as a Ctrl+C; and a fault signal sent to
// wine inside a call on store.dat, which wine turns into a failed call.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/stalled_reader.h"
#include "support/stored_line.h"

namespace {

using namespace std::chrono_literals;

// The first Ctrl+C while a line waits for room leaves the run waiting for
// the line; the second ends it at once. Were the first one's handler to
// wait for the line's end, wine would hold back the events after it, and
// the run would never end.
TEST(Wine, SecondCtrlCEndsARunWhoseLineWaitsForRoom) {
  constexpr int kRecords = 10000;
  std::string input = std::to_string(kRecords) + "\n";
  std::string file = std::to_string(kRecords) + "\r\n";
  for (int i = 0; i < kRecords; ++i) {
    input += "Student " + std::to_string(i) + "\nf\n60.5\n30\n";
    file += storedLine("Student " + std::to_string(i), 'f', "60.50", 30);
  }
  TempDir dir;
  StalledReader reader(dir);
  ASSERT_TRUE(reader.ready());
  Running program(dir, {});
  std::thread feeder([&] { program.send(input); });
  // Each of the pipe's pages takes lines until the next does not fit: the
  // pipe refuses a line only once it holds more than all its pages but
  // one, and then stops growing. A slow writer may pause before that.
  reader.waitUntilMoreThan(reader.capacity() -
                           static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  reader.waitUntilFull();
  program.signal(SIGINT);
  // The second comes once wine has taken the first: two that come before
  // it takes them are one.
  for (auto end = std::chrono::steady_clock::now() + 20s;
       isPending(program.pid(), SIGINT) &&
       std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(endsWithin(program.pid(), 1s));
  program.signal(SIGINT);
  EXPECT_TRUE(endsWithin(program.pid(), 10s));
  // With the program gone, the feeder's writes fail.
  feeder.join();
  RunResult r = program.finish();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, statusAfter(SIGINT));
  const std::string got = reader.drain();
  ASSERT_GT(got.size(), 3u);
  EXPECT_LT(got.size(), file.size());
  EXPECT_TRUE(got == file.substr(0, got.size()))
      << got.size() << " bytes, not the records typed";
}

// SIGSEGV, SIGBUS or SIGILL sent to wine while the program is inside a
// write makes wine end the write at once with a failure, even though the
// system took every byte: the run fails, and the file is cut back to its
// last whole line all the same. strace sends the signal as the write on
// store.dat that it names returns. The long line goes out in two writes,
// and the fault comes in the first; the short one goes in one.
TEST(Wine, WriteThatAFaultSignalFailsLeavesOnlyWholeLines) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string longName(100000, 'a');
  const struct Case {
    const char* signal;
    std::string input;
    // Which write on store.dat the signal comes in: the count line's is
    // the first.
    int write;
    std::string file;
  } cases[] = {
      {"SIGSEGV", "1\n" + longName + "\nf\n55.5\n30\n", 2, "1\r\n"},
      {"SIGBUS", "1\n" + longName + "\nf\n55.5\n30\n", 2, "1\r\n"},
      {"SIGILL", "1\n" + longName + "\nf\n55.5\n30\n", 2, "1\r\n"},
      {"SIGSEGV", "2\nAnn\nf\n55.5\n30\nBob\nm\n72\n19\n", 3,
       "2\r\n" + storedLine("ANN", 'F', "55.50", 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " in write " +
                 std::to_string(c.write));
    TempDir dir;
    // strace names the calls on a path that exists as it starts.
    dir.write("store.dat", "kept");
    RunResult r = runProgram(
        dir, {.input = c.input,
              .launcher = traced(dir.file("../trace"), "write",
                                 "write:signal=" + std::string(c.signal) +
                                     ":when=" + std::to_string(c.write),
                                 dir.file("store.dat"))});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "studrec: cannot write store.dat: Input/output error\n");
    const std::string got = dir.read("store.dat");
    EXPECT_TRUE(got == c.file) << got.size() << " bytes";
  }
}

// A fault signal inside one of the calls that check, before the sync at
// the end, that store.dat still has its name makes wine fail that call:
// that tells nothing, and the run ends as it would have. The calls are
// found by a first run, traced without a fault: each stat of store.dat
// after its last write is one of them, and each takes the signal in a
// run of its own.
TEST(Wine, FaultSignalInTheCheckOfTheNameIsNoReplacement) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string input = "1\nAnn\nf\n55.5\n30\n";
  const std::string file = "1\r\n" + storedLine("ANN", 'F', "55.50", 30);
  struct Run {
    RunResult result;
    std::string file;
    std::vector<std::string> calls;
  };
  auto run = [&input](const std::string& inject) {
    TempDir dir;
    dir.write("store.dat", "kept");
    const std::string trace = dir.file("../trace");
    RunResult r =
        runProgram(dir, {.input = input,
                         .launcher = traced(trace, "write,newfstatat", inject,
                                            dir.file("store.dat"))});
    return Run{r, dir.read("store.dat"), tracedCalls(trace)};
  };
  const Run plain = run("");
  ASSERT_EQ(plain.result.status, 0);
  ASSERT_EQ(plain.file, file);
  int stats = 0, statsBeforeLastWrite = 0;
  for (const std::string& call : plain.calls) {
    if (call.starts_with("newfstatat(")) ++stats;
    if (call.starts_with("write(")) statsBeforeLastWrite = stats;
  }
  ASSERT_GT(stats, statsBeforeLastWrite) << "no stat after the last write";
  for (int stat = statsBeforeLastWrite + 1; stat <= stats; ++stat) {
    SCOPED_TRACE("SIGSEGV in stat " + std::to_string(stat) + " of " +
                 std::to_string(stats));
    const Run faulted =
        run("newfstatat:signal=SIGSEGV:when=" + std::to_string(stat));
    EXPECT_TRUE(std::any_of(faulted.calls.begin(), faulted.calls.end(),
                            [](const std::string& call) {
                              return call.starts_with("--- SIGSEGV");
                            }))
        << "the signal never came";
    EXPECT_FALSE(faulted.result.timedOut);
    EXPECT_EQ(faulted.result.err, "");
    EXPECT_EQ(faulted.result.status, 0);
    EXPECT_EQ(faulted.file, file);
  }
}

}  // namespace
