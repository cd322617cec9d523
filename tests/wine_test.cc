// The Windows program under wine, where only wine can show it: a named
// pipe as store.dat, whose reader stops reading, and SIGINTs sent to wine,
// which hands each to the program as a Ctrl+C.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "gtest/gtest.h"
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
  reader.waitUntilFull();
  program.signal(SIGINT);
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

}  // namespace
