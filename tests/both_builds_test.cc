// The program built elsewhere (the Windows one, under wine) and this
// machine's build of the same sources, run in one folder. Each build's own
// tests meet only runs of that build; this test exists because the two
// once took locks that never met, so that a run of each went on at once
// and store.dat held a mix of their lines. wine takes a Windows program's
// lock as a POSIX record lock, which the POSIX build's lock must meet.
#include <string>

#include "gtest/gtest.h"
#include "support/run_program.h"

namespace {

TEST(BothBuilds, ARunOfEitherRefusesARunOfTheOther) {
  const std::string first = "2\r\nANN" + std::string(22, ' ') + "F55.5030\r\n";
  const std::string second = "BOB" + std::string(22, ' ') + "M72.0019\r\n";
  struct Case {
    const char* what;
    // The program of each run, as RunOptions::program names it.
    std::string holder, refused;
  } cases[] = {
      {"the tested program holds the file", "", STUDREC_HOST_PATH},
      {"this machine's program holds the file", STUDREC_HOST_PATH, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Running holder(dir, {.program = c.holder});
    ASSERT_TRUE(holder.send("2\nAnn\nf\n55.5\n30\n"));
    ASSERT_TRUE(dir.waitFor("store.dat", first));

    RunResult r =
        runProgram(dir, {.input = "1\nCy\nm\n80\n40\n", .program = c.refused});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "studrec: cannot open store.dat: in use by another run\n");
    EXPECT_EQ(dir.read("store.dat"), first);

    ASSERT_TRUE(holder.send("Bob\nm\n72\n19\n"));
    r = holder.finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("store.dat"), first + second);
  }
}

}  // namespace
