// The built program, driven as people drive it: answers from a file, a pipe
// and a terminal; standard output, store.dat and the exit status compared
// byte for byte.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/own_terminal.h"
#include "support/prompts.h"
#include "support/run_program.h"
#include "support/send_signal.h"
#include "support/stalled_reader.h"
#include "support/stored_line.h"
#include "support/stream_launchers.h"

namespace {

using namespace std::chrono_literals;

struct Dialogue {
  const char* what;
  std::string input;
  std::string out;
  std::string file;
  int status;
  std::string err;
};

const Dialogue kDialogues[] = {
    {"two records", "2\nAnn Lee\nf\n55.5\n30\nbob\nM\n72\n19\n", prompts(2),
     "2\r\n" + storedLine("ANN LEE", 'F', "55.50", 30) +
         storedLine("BOB", 'M', "72.00", 19),
     0, ""},
    {"carriage returns in the answers are removed",
     "1\r\nAnn\r\nf\r\n5.5\r\n7\r\n", prompts(1),
     "1\r\n" + storedLine("ANN", 'F', "5.50", 7), 0, ""},
    {"count of zero asks nothing", "0\n", kCountPrompt, "0\r\n", 0, ""},
    {"negative count asks nothing", "-2\nAnn\n", kCountPrompt, "-2\r\n", 0, ""},
    {"count with leading zeros and empty lines before it",
     "\n \n\t002\na\nf\n1\n1\nb\nm\n2\n2\n", prompts(2),
     "2\r\n" + storedLine("A", 'F', "1.00", 1) +
         storedLine("B", 'M', "2.00", 2),
     0, ""},
    {"blank after the count leaves an empty first name",
     "2 \nF\n1\n2\nx\nm\n3\n4\n", prompts(2),
     "2\r\n" + storedLine("", 'F', "1.00", 2) + storedLine("X", 'M', "3.00", 4),
     0, ""},
    {"sex asked again until F or M", "1\nAl\nx\n\nqm\n-0.004\n101\n",
     kCountPrompt + "\r\nEnter name sex " + kSexAgain + "sex " + kSexAgain +
         "sex enter weight enter age ",
     "1\r\n" + storedLine("AL", 'M', "-0.00", 101), 0, ""},
    {"blanks around a name stay", "1\n  Al \nm\n123.45\n-5\n", prompts(1),
     "1\r\n" + storedLine("  AL ", 'M', "123.45", -5), 0, ""},
    {"a long name is written whole",
     "1\n" + std::string(30, 'n') + "\nf\n0\n0\n", prompts(1),
     "1\r\n" + storedLine(std::string(30, 'n'), 'f', "0.00", 0), 0, ""},
    {"huge weights are infinite, not errors",
     "2\na\nf\n1e39\n1\nb\nm\n-1e39\n2\n", prompts(2),
     "2\r\n" + storedLine("A", 'F', "+INF", 1) +
         storedLine("B", 'M', "-INF", 2),
     0, ""},
    {"what follows an age is the next name",
     "2\na\nf\n50\n21 years\nm\n60\n22\n",
     kCountPrompt + kRecordPrompts +
         "\r\nEnter name sex enter weight enter age ",
     "2\r\n" + storedLine("A", 'F', "50.00", 21) +
         storedLine("YEARS", 'M', "60.00", 22),
     0, ""},
    {"an age that ends the input completes the last record", "1\na\nf\n1\n2",
     prompts(1), "1\r\n" + storedLine("A", 'F', "1.00", 2), 0, ""},
    {"'female' leaves 'male' for the weight", "1\nAnn\nfemale\n50\n20\n",
     kCountPrompt + "\r\nEnter name sex enter weight ", "1\r\n", 1,
     "studrec: record 1: cannot read the weight: not a number: \"male\"\n"},
    {"the input ends inside a record", "3\na\nf\n1\n2\nBob",
     kCountPrompt + kRecordPrompts + "\r\nEnter name sex ",
     "3\r\n" + storedLine("A", 'F', "1.00", 2), 1,
     "studrec: record 2: cannot read the sex: end of input\n"},
    {"the input ends before a name", "2\na\nm\n1\n2\n",
     kCountPrompt + kRecordPrompts + "\r\nEnter name ",
     "2\r\n" + storedLine("A", 'M', "1.00", 2), 1,
     "studrec: record 2: cannot read the name: end of input\n"},
    {"the input ends after a rejected sex", "1\na\nx",
     kCountPrompt + "\r\nEnter name sex " + kSexAgain + "sex ", "1\r\n", 1,
     "studrec: record 1: cannot read the sex: end of input\n"},
    {"an age out of range", "1\na\nm\n1\n2147483648\n", prompts(1), "1\r\n", 1,
     "studrec: record 1: cannot read the age: out of range: \"2147483648\"\n"},
    {"a weight without exponent digits", "1\na\nm\n5e\n1\n",
     kCountPrompt + "\r\nEnter name sex enter weight ", "1\r\n", 1,
     "studrec: record 1: cannot read the weight: not a number: \"5e\"\n"},
    {"a weight that a unit follows", "2\na\nf\n1\n2\nb\nm\n72kg\n30\n",
     kCountPrompt + kRecordPrompts + kRecordPrompts,
     "2\r\n" + storedLine("A", 'F', "1.00", 2), 1,
     "studrec: record 2: cannot read the age: not a number: \"g\"\n"},
    // An age with neither sign nor digits, after a weight whose sign the
    // general reader took: the message quotes the age alone, whatever the
    // weight's read left behind.
    {"an age that is not a number after a weight with a blank after its sign",
     "1\na\nf\n+ 5\nx\n", prompts(1), "1\r\n", 1,
     "studrec: record 1: cannot read the age: not a number: \"x\"\n"},
    {"no count at all", "", kCountPrompt, "", 1,
     "studrec: cannot read the number of records: end of input\n"},
    {"count that is not a number", "abc\n", kCountPrompt, "", 1,
     "studrec: cannot read the number of records: not a number: \"abc\"\n"},
    {"count out of range", "2147483648\n", kCountPrompt, "", 1,
     "studrec: cannot read the number of records: out of range: "
     "\"2147483648\"\n"},
    {"count with too many digits", std::string(5133, '0') + "1\n", kCountPrompt,
     "", 1,
     "studrec: cannot read the number of records: too many digits: \"" +
         std::string(40, '0') + "\"...\n"},
    {"count of 5132 digits", std::string(5131, '0') + "1\na\nf\n1\n1\n",
     prompts(1), "1\r\n" + storedLine("A", 'F', "1.00", 1), 0, ""},
    {"Ctrl+Z first in the input ends it",
     "\x1a"
     "1\na\nf\n1\n1\n",
     kCountPrompt, "", 1,
     "studrec: cannot read the number of records: end of input\n"},
    {"Ctrl+Z drops the rest of its read", "1\na\nf\n1\n2\x1a\nb\nm\n",
     prompts(1), "1\r\n" + storedLine("A", 'F', "1.00", 2), 0, ""},
    {"Ctrl+Z first in the second read ends the input",
     "2\n" + std::string(500, 'a') + "\nf\n1.25\n2\n" + "\x1a" + "b\nm\n1\n2\n",
     kCountPrompt + kRecordPrompts + "\r\nEnter name ",
     "2\r\n" + storedLine(std::string(500, 'a'), 'f', "1.25", 2), 1,
     "studrec: record 2: cannot read the name: end of input\n"},
};

class DialogueTest : public testing::TestWithParam<Stdin> {};

TEST_P(DialogueTest, MatchesByteForByte) {
  for (const Dialogue& d : kDialogues) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    RunResult r = runProgram(dir, {.input = d.input, .from = GetParam()});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, d.out);
    EXPECT_EQ(dir.read("store.dat"), d.file);
    EXPECT_EQ(r.status, d.status);
    EXPECT_EQ(r.err, d.err);
  }
}

INSTANTIATE_TEST_SUITE_P(FromFileAndPipe, DialogueTest,
                         testing::Values(Stdin::file, Stdin::pipe),
                         [](const auto& info) {
                           return info.param == Stdin::file ? "File" : "Pipe";
                         });

TEST(Program, ReplacesAnEarlierFileWhole) {
  TempDir dir;
  dir.write("store.dat", std::string(10000, 'x'));
  RunResult r = runProgram(dir, {.input = "0\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("store.dat"), "0\r\n");
}

TEST(Program, EmptiesTheFileBeforeTheFirstPrompt) {
  TempDir dir;
  dir.write("store.dat", "old");
  RunResult r = runProgram(dir, {.input = ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read("store.dat"), "");
}

TEST(Program, NewFileGetsModeLessUmask) {
  struct Case {
    const char* what;
    mode_t mask, mode;
  } cases[] = {{"umask 027", 027, 0640},
               {"umask 022", 022, 0644},
               {"umask 000", 0, 0666}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    mode_t old = umask(c.mask);
    RunResult r = runProgram(dir, {.input = "0\n"});
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(dir.file("store.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
    EXPECT_EQ(r.status, 0);
  }
}

// store.dat as one of the program's own standard streams, as a slip of
// the shell makes it: the shell's descriptor and the program's would write
// over each other, or the answers would be emptied before they are read.
// The run is refused before anything is read or written, and the file is
// left as the shell left it.
TEST(Program, RefusesStoreDatAsItsOwnStandardStream) {
  const std::string answers = "1\nAnn\nf\n55.5\n30\n";
  const std::string old = "1\r\n" + storedLine("OLD", 'F', "55.50", 30);
  struct Case {
    const char* what;
    RunOptions options;
    // store.dat afterwards, and what went to standard error's pipe.
    std::string file, err;
  } cases[] = {
      {"studrec < store.dat",
       {.inputPath = "store.dat"},
       old,
       "studrec: cannot open store.dat: it is also the standard input\n"},
      {"studrec > store.dat",
       {.input = answers, .outFile = "store.dat"},
       "",
       "studrec: cannot open store.dat: it is also the standard output\n"},
      {"studrec >> store.dat",
       {.input = answers, .outFile = "store.dat", .appendOut = true},
       old,
       "studrec: cannot open store.dat: it is also the standard output\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("store.dat", old);
    if (!c.options.inputPath.empty()) {
      c.options.inputPath = dir.file(c.options.inputPath);
    }
    RunResult r = runProgram(dir, c.options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.read("store.dat"), c.file);
  }
}

// store.dat as the program's standard error, alone or beside another of
// its streams: the refusal would go into the very file that it keeps as
// the shell left it, so the run writes nothing at all, and only the status
// says that it failed. The shell may have emptied the file, or made it.
TEST(Program, SaysNothingWhereStandardErrorIsStoreDat) {
  const std::string old = "1\r\n" + storedLine("OLD", 'F', "55.50", 30);
  struct Case {
    const char* redirection;
    // Whether the shell empties the file.
    bool empties;
  } cases[] = {
      {"2>>store.dat", false},
      {"2>store.dat", true},
      {">store.dat 2>&1", true},
      {"2>>store.dat <store.dat", false},
  };
  for (const Case& c : cases) {
    for (bool records : {false, true}) {
      SCOPED_TRACE(std::string(c.redirection) +
                   (records ? ", with records" : ", with no store.dat"));
      TempDir dir;
      if (records) dir.write("store.dat", old);
      RunResult r = runProgram(dir, {.input = "1\nAnn\nf\n55.5\n30\n",
                                     .launcher = inShell(c.redirection),
                                     .endsUnseen = true});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(dir.read("store.dat"), records && !c.empties ? old : "");
    }
  }
}

// The system's refusal to open store.dat is said on standard error, but
// not into a standard error that is store.dat: the run looks by the name
// there, since it has no file of its own to compare. strace makes the open
// fail.
TEST(Program, SaysAFailedOpenOnlyWhereStandardErrorIsNotStoreDat) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* redirection;
    // What the file "errors" holds afterwards.
    std::string errors;
  } cases[] = {
      {"2>>store.dat", "<missing>"},
      {"2>>errors", "studrec: cannot open store.dat: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection);
    TempDir dir;
    dir.write("store.dat", "kept");
    const std::string trace = dir.file("../trace");
    std::vector<std::string> launcher = inShell(c.redirection);
    // By the name that the program opens: strace matches an open's name as
    // it is given.
    const std::vector<std::string> strace =
        traced(trace, "openat", "openat:error=EACCES", "store.dat");
    launcher.insert(launcher.end(), strace.begin(), strace.end());
    RunResult r =
        runProgram(dir, {.input = "1\na\nf\n1\n2\n", .launcher = launcher});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("store.dat"), "kept");
    EXPECT_EQ(dir.read("errors"), c.errors);
  }
}

// A device holds nothing that a shared descriptor could overwrite: a
// store.dat that is the null device, as standard output is, is written.
TEST(Program, SharesADeviceWithAStandardStream) {
  TempDir dir;
  std::filesystem::create_symlink("/dev/null", dir.file("store.dat"));
  RunResult r = runProgram(
      dir, {.input = "1\nAnn\nf\n55.5\n30\n", .outFile = "store.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A parent may leave standard input non-blocking: the program waits for
// answers that come after a pause, as it waits for any input.
TEST(Program, WaitsForAnInputLeftNonBlocking) {
  TempDir dir;
  Running program(dir, {.nonBlockingInput = true});
  for (const char* answers : {"1\nAnn Lee\n", "f\n55.5\n30\n"}) {
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(program.send(answers));
  }
  RunResult r = program.finish();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, prompts(1));
  EXPECT_EQ(dir.read("store.dat"),
            "1\r\n" + storedLine("ANN LEE", 'F', "55.50", 30));
}

// Another program removes store.dat, or puts another file in its place,
// while a run goes on: the records would be safe where nobody looks for
// them, so the run fails. It only looks at the name: the lines stay in the
// file they went to.
TEST(Program, ReportsAStoreDatRemovedOrReplacedDuringTheRun) {
  struct Case {
    const char* what;
    void (*change)(const TempDir&);
    // What the name store.dat leads to afterwards.
    std::string named;
  } cases[] = {
      {"removed",
       [](const TempDir& d) { std::filesystem::remove(d.file("store.dat")); },
       "<missing>"},
      {"another renamed over it",
       [](const TempDir& d) {
         d.write("other", "other\r\n");
         std::filesystem::rename(d.file("other"), d.file("store.dat"));
       },
       "other\r\n"},
  };
  const std::string first = "2\r\n" + storedLine("ANN", 'F', "55.50", 30);
  const std::string second = storedLine("BOB", 'M', "72.00", 19);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Running program(dir, {});
    ASSERT_TRUE(program.send("2\nAnn\nf\n55.5\n30\n"));
    ASSERT_TRUE(dir.waitFor("store.dat", first));
    // The file the run writes, kept open to be read afterwards.
    std::ifstream written(dir.file("store.dat"), std::ios::binary);
    c.change(dir);
    ASSERT_TRUE(program.send("Bob\nm\n72\n19\n"));
    RunResult r = program.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "studrec: cannot write store.dat: it was removed or replaced "
              "during the run\n");
    EXPECT_EQ(r.out, prompts(2));
    EXPECT_EQ(dir.read("store.dat"), c.named);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
              first + second);
  }
}

// With standard error closed, as `2>&-` leaves it, store.dat opens as
// descriptor 2, or as 1 when standard output is closed too, and is moved
// above both: the run is not refused as if the shell had sent standard
// error to the file, and it writes the records.
TEST(Program, WritesTheRecordsWithStandardErrorClosed) {
  struct Case {
    const char* what;
    Stdout to;
    std::string out;
  } cases[] = {
      {"standard output open", Stdout::pipe, prompts(1)},
      {"standard output closed too", Stdout::closed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult r = runProgram(
        dir, {.input = "1\nAnn\nf\n55.5\n30\n", .to = c.to, .errClosed = true});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(dir.read("store.dat"),
              "1\r\n" + storedLine("ANN", 'F', "55.50", 30));
  }
}

TEST(Program, IgnoresArguments) {
  TempDir dir;
  RunResult r =
      runProgram(dir, {.input = "0\n", .args = {"--help", "other.dat"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kCountPrompt);
  EXPECT_EQ(dir.read("store.dat"), "0\r\n");
}

// The prompts are not the product: when standard output cannot be written,
// they are dropped, and the run writes every record and ends as it would
// have with them shown.
class FailingStandardOutput : public testing::TestWithParam<Stdout> {};

TEST_P(FailingStandardOutput, LosesOnlyThePrompts) {
  // Enough records that prompts go out long after the first failed write.
  std::string many = "2000\n", manyFile = "2000\r\n";
  for (int i = 0; i < 2000; ++i) {
    many += "Name\nm\n70.25\n40\n";
    manyFile += storedLine("NAME", 'M', "70.25", 40);
  }
  struct Case {
    const char* what;
    std::string input, file;
    int status;
    std::string err;
  } cases[] = {
      {"one record", "1\na\nf\n1\n2\n",
       "1\r\n" + storedLine("A", 'F', "1.00", 2), 0, ""},
      {"many records", many, manyFile, 0, ""},
      {"the input ends inside a record", "3\na\nf\n1\n2\nBob",
       "3\r\n" + storedLine("A", 'F', "1.00", 2), 1,
       "studrec: record 2: cannot read the sex: end of input\n"},
  };
  for (Stdin from : {Stdin::file, Stdin::pipe}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (from == Stdin::file ? ", from a file" : ", from a pipe"));
      TempDir dir;
      RunResult r =
          runProgram(dir, {.input = c.input, .from = from, .to = GetParam()});
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(dir.read("store.dat"), c.file);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Program, FailingStandardOutput,
                         testing::Values(Stdout::closed, Stdout::full,
                                         Stdout::brokenPipe),
                         [](const auto& info) -> std::string {
                           switch (info.param) {
                             case Stdout::closed:
                               return "Closed";
                             case Stdout::full:
                               return "FullDevice";
                             default:
                               return "PipeWhoseReaderHasGone";
                           }
                         });

TEST(Program, ASecondRunInTheSameFolderIsRefused) {
  TempDir dir;
  Running first(dir, {});
  ASSERT_TRUE(first.send("2\nAnn\nf\n55.5\n30\n"));
  const std::string firstLines = "2\r\n" + storedLine("ANN", 'F', "55.50", 30);
  ASSERT_TRUE(dir.waitFor("store.dat", firstLines));

  RunResult second = runProgram(dir, {.input = "1\nBob\nm\n72\n19\n"});
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err,
            "studrec: cannot open store.dat: in use by another run\n");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(dir.read("store.dat"), firstLines);

  // With standard error sent into the first run's file, the refusal would
  // break into its lines: it goes unsaid.
  RunResult unsaid = runProgram(dir, {.input = "1\nBob\nm\n72\n19\n",
                                      .launcher = inShell("2>>store.dat"),
                                      .endsUnseen = true});
  EXPECT_EQ(unsaid.out, "");
  EXPECT_EQ(unsaid.status, 1);
  EXPECT_EQ(dir.read("store.dat"), firstLines);

  ASSERT_TRUE(first.send("Bob\nm\n72\n19\n"));
  RunResult r = first.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("store.dat"),
            firstLines + storedLine("BOB", 'M', "72.00", 19));
}

// The lock of a run is on store.dat's byte at 2^63 - 2, the one the
// Windows build locks too, and on it alone: held by another program, as
// an open file's lock (F_OFD_SETLK), it refuses the run, and the file is
// left as it was; the byte after it may be locked by anyone.
TEST(Program, TheLockIsOnTheByteTwoBeforeTheLargestOffset) {
  const std::string file = "1\r\n" + storedLine("A", 'F', "1.00", 2);
  struct Case {
    const char* what;
    off_t byte;
    int status;
    std::string err;
    std::string file;
  } cases[] = {
      {"2^63 - 2", static_cast<off_t>((std::uint64_t{1} << 63) - 2), 1,
       "studrec: cannot open store.dat: in use by another run\n", "kept"},
      {"2^63 - 1", static_cast<off_t>((std::uint64_t{1} << 63) - 1), 0, "",
       file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("store.dat", "kept");
    const int held = open(dir.file("store.dat").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = c.byte;
    lock.l_len = 1;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
    RunResult r = runProgram(dir, {.input = "1\na\nf\n1\n2\n"});
    close(held);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.read("store.dat"), c.file);
  }
}

// The file is emptied once, when it is opened, and synced once, at the end:
// a run that succeeds cuts nothing back and adds no call per record.
TEST(Program, SyncsTheFileOnceAndCutsNothing) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  std::string input = "3\n", file = "3\r\n";
  for (int i = 0; i < 3; ++i) {
    input += "Name\nm\n70.25\n40\n";
    file += storedLine("NAME", 'M', "70.25", 40);
  }
  TempDir dir;
  const std::string trace = dir.file("../trace");
  RunResult r = runProgram(
      dir, {.input = input,
            .launcher = traced(trace, "fdatasync,fsync,ftruncate,fcntl", "",
                               dir.file("store.dat"))});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("store.dat"), file);
  // The file's descriptor is whichever the system gave.
  std::vector<std::string> calls = tracedCalls(trace);
  for (std::string& call : calls) call = call.substr(0, call.find('('));
  const std::vector<std::string> expected = {"fcntl", "ftruncate", "fdatasync"};
  EXPECT_EQ(calls, expected);
}

// A failed sync is a failed write, after an answer that failed too: both
// are reported.
TEST(Program, ReportsASyncThatFailsAfterAnAnswerThatFailed) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  RunResult r =
      runProgram(dir, {.input = "2\na\nf\n1\n2\nb\nm\nheavy\n",
                       .launcher = traced(dir.file("../trace"), "fdatasync",
                                          "fdatasync:error=EIO")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "studrec: record 2: cannot read the weight: not a number: "
            "\"heavy\"\n"
            "studrec: cannot write store.dat: Input/output error\n");
  EXPECT_EQ(dir.read("store.dat"), "2\r\n" + storedLine("A", 'F', "1.00", 2));
}

// A check of store.dat's name that fails for a reason other than "no such
// file" (here EACCES, made by strace) cannot tell that the file was
// removed or replaced: the run does not say so, and it succeeds. A first
// run finds which of the stat calls on store.dat looks at its name: strace
// takes the name as the program gives it, in the run's folder.
TEST(Program, ANameThatCannotBeCheckedIsNotTakenAsRemoved) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string name = "store.dat";
  const std::string input = "1\na\nf\n1\n2\n";
  const std::string file = "1\r\n" + storedLine("A", 'F', "1.00", 2);
  // The C library looks a name up by newfstatat, or by statx where the
  // program runs under an emulator for a 32-bit system.
  TempDir looked;
  const std::string trace = looked.file("../trace");
  runProgram(looked, {.input = input,
                      .launcher = traced(trace, "newfstatat,statx", "", name)});
  const std::vector<std::string> calls = tracedCalls(trace);
  const auto byName = std::find_if(calls.begin(), calls.end(), [](auto& c) {
    return c == "newfstatat(AT_FDCWD," || c == "statx(AT_FDCWD,";
  });
  ASSERT_NE(byName, calls.end());
  const std::string call = byName->substr(0, byName->find('('));
  const std::string when =
      std::to_string(std::count_if(calls.begin(), byName + 1, [&](auto& c) {
        return c.starts_with(call + "(");
      }));
  TempDir dir;
  RunResult r = runProgram(
      dir, {.input = input,
            .launcher = traced(dir.file("../trace"), call,
                               call + ":error=EACCES:when=" + when, name)});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("store.dat"), file);
}

// A write that takes nothing and gives no reason would be made again for
// ever: it is a failure instead.
TEST(Program, AWriteThatTakesNothingFails) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string name(600, 'n');
  struct Case {
    const char* what;
    std::string call, input, file;
  } cases[] = {
      {"the count line", "write", "1\nAnn\nf\n55.5\n30\n", ""},
      {"a line longer than the buffer", "writev",
       "1\n" + name + "\nf\n55.5\n30\n", "1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> launcher =
        traced(dir.file("../trace"), c.call, c.call + ":retval=0");
    // Only the writes to store.dat.
    launcher.insert(launcher.end() - 4, {"-P", dir.file("store.dat")});
    RunResult r = runProgram(
        dir, {.input = c.input, .launcher = launcher, .timeout = 10s});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "studrec: cannot write store.dat: Input/output error\n");
    EXPECT_EQ(dir.read("store.dat"), c.file);
  }
}

// Calls on store.dat that fail, made to fail for real by strace's fault
// injection: where the file system has no locks the run goes on; a lock
// held elsewhere refuses the run, however the system says so; a file that
// cannot be emptied is reported before anything is asked; a close that
// fails fails the run. Of two failures the message names the first, and it
// tells of a cut back only where part of a line went out. A device whose
// flags cannot be read or set is reported before anything is asked.
TEST(Program, CopesWithFileCallsThatFail) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string input = "1\na\nf\n1\n2\n";
  const std::string file = "1\r\n" + storedLine("A", 'F', "1.00", 2);
  struct Case {
    const char* what;
    // The call and the way it fails; `onStore` when only the calls on
    // store.dat are traced.
    std::string call, inject;
    bool onStore;
    std::string out;
    std::string file;
    int status;
    std::string err;
    // A second call that fails, given as `inject` is, and how many of the
    // calls made to fail the run met.
    std::string thenInject{};
    int injected = 1;
    // Where not empty, store.dat is a link to this device, which reads as
    // "<missing>", instead of a file that holds "kept".
    std::string linkTo{};
  } cases[] = {
      {"no locks", "fcntl", "fcntl:error=ENOLCK", true, prompts(1), file, 0,
       ""},
      {"a lock held elsewhere, said as EACCES", "fcntl", "fcntl:error=EACCES",
       true, "", "kept", 1,
       "studrec: cannot open store.dat: in use by another run\n"},
      {"emptying fails", "ftruncate", "ftruncate:error=EIO:when=1", false, "",
       "kept", 1, "studrec: cannot open store.dat: Input/output error\n"},
      {"closing fails", "close", "close:error=EIO", true, prompts(1), file, 1,
       "studrec: cannot write store.dat: Input/output error\n"},
      // Nothing went out, so nothing is cut back, and the cut that would
      // fail is never made.
      {.what = "the first write fails, and a cut back would fail too",
       .call = "write,ftruncate",
       .inject = "write:error=ENOSPC",
       .onStore = true,
       .out = kCountPrompt,
       .file = "",
       .status = 1,
       .err = "studrec: cannot write store.dat: No space left on device\n",
       .thenInject = "ftruncate:error=EIO:when=2"},
      {.what = "a write fails, then the close fails too",
       .call = "write,close",
       .inject = "write:error=ENOSPC",
       .onStore = true,
       .out = kCountPrompt,
       .file = "",
       .status = 1,
       .err = "studrec: cannot write store.dat: No space left on device\n",
       .thenInject = "close:error=EIO",
       .injected = 2},
      // The first call reads the device's flags, the second sets them.
      {.what = "a device's flags cannot be read",
       .call = "fcntl",
       .inject = "fcntl:error=EIO:when=1",
       .onStore = true,
       .out = "",
       .file = "<missing>",
       .status = 1,
       .err = "studrec: cannot open store.dat: Input/output error\n",
       .linkTo = "/dev/null"},
      {.what = "a device's flags cannot be set",
       .call = "fcntl",
       .inject = "fcntl:error=EIO:when=2",
       .onStore = true,
       .out = "",
       .file = "<missing>",
       .status = 1,
       .err = "studrec: cannot open store.dat: Input/output error\n",
       .linkTo = "/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.linkTo.empty()) {
      dir.write("store.dat", "kept");
    } else {
      std::filesystem::create_symlink(c.linkTo, dir.file("store.dat"));
    }
    const std::string trace = dir.file("../trace");
    std::vector<std::string> launcher =
        traced(trace, c.call, c.inject, c.onStore ? dir.file("store.dat") : "");
    if (!c.thenInject.empty()) {
      launcher.insert(launcher.end(), {"-e", "inject=" + c.thenInject});
    }
    RunResult r = runProgram(dir, {.input = input, .launcher = launcher});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.read("store.dat"), c.file);
    // The run met each fault it should meet, once.
    std::ifstream in(trace);
    int injected = 0;
    for (std::string line; std::getline(in, line);) {
      injected += line.ends_with("(INJECTED)");
    }
    EXPECT_EQ(injected, c.injected);
  }
}

TEST(Program, LargeOutputIsWrittenWhole) {
  std::string input = "300\n", file = "300\r\n";
  for (int i = 0; i < 300; ++i) {
    input += "Name\nm\n70.25\n40\n";
    file += storedLine("NAME", 'M', "70.25", 40);
  }
  for (Stdin from : {Stdin::file, Stdin::pipe}) {
    TempDir dir;
    RunResult r = runProgram(dir, {.input = input, .from = from});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, prompts(300));
    EXPECT_EQ(dir.read("store.dat"), file);
  }
}

// The pieces of each gathered write in a trace that moved bytes, and how
// many bytes it moved.
struct GatheredWrite {
  std::vector<std::size_t> pieces;
  std::size_t moved;
};

std::vector<GatheredWrite> gatheredWrites(const std::string& trace) {
  std::ifstream in(trace);
  std::vector<GatheredWrite> writes;
  for (std::string line; std::getline(in, line);) {
    const std::size_t result = line.rfind(") = ");
    if (line.find("writev(") == std::string::npos ||
        result == std::string::npos || line[result + 4] == '-') {
      continue;
    }
    GatheredWrite write{{}, std::stoul(line.substr(result + 4))};
    const std::string length = "iov_len=";
    for (std::size_t at = line.find(length); at != std::string::npos;
         at = line.find(length, at + 1)) {
      write.pieces.push_back(std::stoul(line.substr(at + length.size())));
    }
    writes.push_back(write);
  }
  return writes;
}

// store.dat a named pipe, and a line that the pipe takes in two writes,
// the first of which ends one byte into a piece of the line: the first
// record's line fills the pipe's first page with the count line, and the
// second record's name is one byte short of the pages left, so that the
// pipe takes the name and the first byte of what follows it. The reader
// waits until the pipe is full, and then finds each line in it once.
TEST(Program, ResumesALineThatAWriteEndedOneByteIntoAPiece) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  StalledReader reader(dir);
  ASSERT_TRUE(reader.ready());
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t holds = reader.capacity();
  const std::string countLine = "2\r\n";
  // What follows a long name's field in each line: "F1.00 2 \r\n".
  const std::size_t tail = storedLine("", 'f', "1.00", 2).size() - 25;
  // 4,083 and 61,439 bytes with pages of 4 KiB and a pipe of 64 KiB.
  const std::string first(page - countLine.size() - tail, 'n');
  const std::string second(holds - page - 1, 'n');
  const std::string trace = dir.file("../trace");
  Running program(
      dir, {.launcher = traced(trace, "writev", "", dir.file("store.dat"))});
  ASSERT_TRUE(
      program.send("2\n" + first + "\nf\n1\n2\n" + second + "\nf\n1\n2\n"));
  // The pipe fills before anything is read.
  reader.waitUntilMoreThan(holds - 1);
  const std::string got = reader.readToEnd();
  RunResult r = program.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string file = countLine + storedLine(first, 'f', "1.00", 2) +
                           storedLine(second, 'f', "1.00", 2);
  EXPECT_TRUE(got == file) << got.size() << " bytes of " << file.size();
  // The first write of the second line ended one byte into a piece, and
  // the next began with the rest of that piece.
  const std::vector<GatheredWrite> writes = gatheredWrites(trace);
  ASSERT_EQ(writes.size(), 3u);
  std::size_t before = 0, piece = 0;
  while (piece < writes[1].pieces.size() &&
         before + writes[1].pieces[piece] <= writes[1].moved) {
    before += writes[1].pieces[piece++];
  }
  ASSERT_LT(piece, writes[1].pieces.size());
  EXPECT_EQ(writes[1].moved, before + 1);
  EXPECT_GT(writes[1].pieces[piece], 1u);
  EXPECT_EQ(writes[2].pieces.front(), writes[1].pieces[piece] - 1);
}

// Failures of the system around the program.

struct Fixture {
  const char* what;
  void (*prepare)(const TempDir&);
  std::string out;
  std::string err;
};

const Fixture kFixtures[] = {
    {"store.dat is a directory",
     [](const TempDir& d) {
       std::filesystem::create_directory(d.file("store.dat"));
     },
     "", "studrec: cannot open store.dat: Is a directory\n"},
    {"store.dat is read-only",
     [](const TempDir& d) {
       d.write("store.dat", "kept");
       chmod(d.file("store.dat").c_str(), 0444);
     },
     "", "studrec: cannot open store.dat: Permission denied\n"},
    {"the folder is read-only",
     [](const TempDir& d) { chmod(d.path().c_str(), 0555); }, "",
     "studrec: cannot open store.dat: Permission denied\n"},
    {"the disk is full",
     [](const TempDir& d) {
       std::filesystem::create_symlink("/dev/full", d.file("store.dat"));
     },
     kCountPrompt,
     "studrec: cannot write store.dat: No space left on device\n"},
};

TEST(Program, ReportsFilesItCannotWrite) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.what);
    TempDir dir;
    f.prepare(dir);
    std::string before = dir.read("store.dat");
    RunResult r =
        runProgram(dir, {.input = "1\na\nf\n1\n2\n", .unprivileged = true});
    EXPECT_EQ(r.out, f.out);
    EXPECT_EQ(r.err, f.err);
    EXPECT_EQ(r.status, 1);
    if (before != "<missing>" && f.out.empty()) {
      EXPECT_EQ(dir.read("store.dat"), before);
    }
  }
}

TEST(Program, ReportsStandardInputItCannotRead) {
  struct Case {
    Stdin from;
    const char* err;
    Stdout to = Stdout::pipe;
  } cases[] = {
      {Stdin::directory,
       "studrec: cannot read the number of records: standard input: Is a "
       "directory\n"},
      {Stdin::closed,
       "studrec: cannot read the number of records: standard input: Bad file "
       "descriptor\n"},
      // store.dat is then opened as standard input and moved off it, but not
      // to standard output, which it would take in the prompt.
      {Stdin::closed,
       "studrec: cannot read the number of records: standard input: Bad file "
       "descriptor\n",
       Stdout::closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    TempDir dir;
    RunResult r = runProgram(dir, {.from = c.from, .to = c.to});
    EXPECT_EQ(r.out, c.to == Stdout::closed ? "" : kCountPrompt);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("store.dat"), "");
  }
}

// At a terminal: each prompt is on the screen before the program waits,
// and what is typed is echoed.

// What the screen shows for `text`, the program's output and the echo of
// what was typed in turn: the terminal turns each line feed into CR LF,
// the program's own CR LF into CR CR LF.
std::string onScreen(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

// What a person does: wait for a prompt, then type.
struct Step {
  std::string prompt;
  std::string typed;
};

// Ctrl+D: at the start of a line it ends the input; after typed text it
// hands that text over without a line end.
const std::string kCtrlD = "\x04";

struct Session {
  const char* what;
  std::vector<Step> steps;
  TerminalOptions options;
  // What the screen shows, as the program and the echo wrote it.
  std::string screen;
  // What went to standard error when it is not the screen.
  std::string err;
  int status;
  std::string file;
  // store.dat a link to the terminal, which shows what is written to it.
  bool storeOnScreen = false;
};

// Answers from a file or a pipe, for runs at a terminal that type nothing.
const std::string kTwoRecords = "2\nAnn Lee\nf\n55.5\n30\nBob\nm\n72\n19\n";
const std::string kTwoRecordsOnScreen =
    kCountPrompt + "2\r\n" + kRecordPrompts +
    storedLine("ANN LEE", 'F', "55.50", 30) + kRecordPrompts +
    storedLine("BOB", 'M', "72.00", 19);
// Thirteen records, whose prompts fill more than a buffer, then a weight
// that is not a number; and the file they leave.
std::string thirteenThenHeavy() {
  std::string input = "14\n";
  for (int i = 0; i < 13; ++i) input += "a\nf\n1\n2\n";
  return input + "b\nm\nheavy\n";
}
std::string thirteenLines() {
  std::string file = "14\r\n";
  for (int i = 0; i < 13; ++i) file += storedLine("A", 'F', "1.00", 2);
  return file;
}

// `text` `times` times over.
std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
// A record's prompts up to its weight, with `rejected` sex answers.
std::string upToTheWeight(int rejected) {
  return "\r\nEnter name sex " + repeated(kSexAgain + "sex ", rejected) +
         "enter weight ";
}
// Answers whose prompts leave the screen's last write ending in a blank a
// few bytes into the buffer, at the place of a line feed of the buffer's
// write before: 26 bytes, where the count's prompt ended, after six
// records and a seventh with nine sex answers rejected; or 64, where the
// first rejected sex ended, after odd answers that a search over dialogues
// found.
const std::string kSevenWithNineRejected =
    "7\n" + repeated("A\nf\n55.5\n30\n", 6) + "B\n" + repeated("x\n", 9) +
    "f\nxx\n";
const std::string kFoundBySearch =
    "19\nf\n55.5\n30\nf\n55.5\n30\nx\nf\n55.5\n30\nA\nx\nx\nf\n55.5\n30\nA\nB\n"
    "x\nx\nx\nx\nx\nx\nf\n55.5\n30\nA\nf\n5";

const Session kSessions[] = {
    {"a dialogue answered prompt by prompt",
     {{kCountPrompt, "1\n"},
      {"Enter name ", "Ann Lee\n"},
      {"sex ", "x\n"},
      {"sex ", "f\n"},
      {"enter weight ", "55.5\n"},
      {"enter age ", "30\n"}},
     {},
     kCountPrompt + "1\n\r\nEnter name Ann Lee\nsex x\n" + kSexAgain +
         "sex f\nenter weight 55.5\nenter age 30\n",
     "",
     0,
     "1\r\n" + storedLine("ANN LEE", 'F', "55.50", 30)},
    // The typed line's echo ends the line: the message needs no line end
    // of its own.
    {"a count that is not a number",
     {{kCountPrompt, "abc\n"}},
     {},
     kCountPrompt +
         "abc\nstudrec: cannot read the number of records: not a number: "
         "\"abc\"\n",
     "",
     1,
     ""},
    {"Ctrl+D at a prompt ends the dialogue with the records so far",
     {{kCountPrompt, "5\n"},
      {"Enter name ", "Al\n"},
      {"sex ", "m\n"},
      {"enter weight ", "80\n"},
      {"enter age ", "40\n"},
      {"Enter name ", kCtrlD}},
     {},
     kCountPrompt +
         "5\n\r\nEnter name Al\nsex m\nenter weight 80\nenter age 40\n"
         "\r\nEnter name \nstudrec: record 2: cannot read the name: end of "
         "input\n",
     "",
     1,
     "5\r\n" + storedLine("AL", 'M', "80.00", 40)},
    // The first Ctrl+D hands over the part line, the second ends the input.
    {"Ctrl+D after typed text",
     {{kCountPrompt, "1\n"}, {"Enter name ", "Bob" + kCtrlD}, {"Bob", kCtrlD}},
     {},
     kCountPrompt +
         "1\n\r\nEnter name Bobsex \nstudrec: record 1: cannot read the "
         "sex: end of input\n",
     "",
     1,
     "1\r\n"},
    // Ctrl+V makes the next key, Ctrl+Z, a plain byte 26, which drops the
    // rest of its line: the age goes on on the next line.
    {"Ctrl+Z drops the rest of its line",
     {{kCountPrompt, "1\n"},
      {"Enter name ", "Al\n"},
      {"sex ", "f\n"},
      {"enter weight ", "60\n"},
      {"enter age ", "1\x16\x1a\n"},
      {"^Z\r\n", "2\n"}},
     {},
     kCountPrompt + "1\n\r\nEnter name Al\nsex f\nenter weight 60\nenter age "
                    "1^\b^Z\n2\n",
     "",
     0,
     "1\r\n" + storedLine("AL", 'F', "60.00", 12)},
    {"a line longer than one read is taken whole",
     {{kCountPrompt, "1\n"},
      {"Enter name ", std::string(1500, 'z') + "\n"},
      {"sex ", "m\n"},
      {"enter weight ", "1\n"},
      {"enter age ", "1\n"}},
     {},
     kCountPrompt + "1\n\r\nEnter name " + std::string(1500, 'z') +
         "\nsex m\nenter weight 1\nenter age 1\n",
     "",
     0,
     "1\r\n" + storedLine(std::string(1500, 'z'), 'm', "1.00", 1)},
    {"standard error to a pipe",
     {{kCountPrompt, "1\n"}, {"Enter name ", kCtrlD}},
     {.err = Stderr::pipe},
     kCountPrompt + "1\n\r\nEnter name ",
     "studrec: record 1: cannot read the name: end of input\n",
     1,
     "1\r\n"},
    {"standard error to another terminal",
     {{kCountPrompt, "1\n"}, {"Enter name ", kCtrlD}},
     {.err = Stderr::otherTerminal},
     kCountPrompt + "1\n\r\nEnter name ",
     "studrec: record 1: cannot read the name: end of input\r\n",
     1,
     "1\r\n"},
    // Pasted, the answers are on the screen before the prompts that the
    // program writes as it reads them: the message needs a line end.
    {"answers pasted at once, one of them wrong",
     {{kCountPrompt, "1\nAnn\nf\nheavy\n"}},
     {},
     kCountPrompt +
         "1\nAnn\nf\nheavy\n\r\nEnter name sex enter weight \nstudrec: record "
         "1: cannot read the weight: not a number: \"heavy\"\n",
     "",
     1,
     "1\r\n"},
    // Enter's echo ends the line, and nothing but the end of input comes
    // after it.
    {"Enter, then Ctrl+D",
     {{kCountPrompt, "\n"}, {"\r\n", kCtrlD}},
     {},
     kCountPrompt +
         "\nstudrec: cannot read the number of records: end of input\n",
     "",
     1,
     ""},
    {"answers not echoed",
     {{kCountPrompt, "1\n"},
      {"Enter name ", "a\n"},
      {"sex ", "f\n"},
      {"enter weight ", "heavy\n"}},
     {.echoOff = true},
     kCountPrompt +
         "\r\nEnter name sex enter weight \nstudrec: record 1: cannot read "
         "the weight: not a number: \"heavy\"\n",
     "",
     1,
     "1\r\n"},
    // Left non-blocking, the terminal is waited for as always; the screen's
    // writes share its open file.
    {"a terminal left non-blocking",
     {{kCountPrompt, "1\n"},
      {"Enter name ", "Ann Lee\n"},
      {"sex ", "f\n"},
      {"enter weight ", "55.5\n"},
      {"enter age ", "30\n"}},
     {.nonBlocking = true},
     kCountPrompt +
         "1\n\r\nEnter name Ann Lee\nsex f\nenter weight 55.5\nenter age "
         "30\n",
     "",
     0,
     "1\r\n" + storedLine("ANN LEE", 'F', "55.50", 30)},
    // The terminal by another name is the same terminal.
    {"standard output to /dev/tty",
     {{kCountPrompt, kCtrlD}},
     {.outByName = true},
     kCountPrompt +
         "\nstudrec: cannot read the number of records: end of input\n",
     "",
     1,
     ""},
    {"standard input from /dev/tty",
     {{kCountPrompt, "x\n"}},
     {.in = TerminalInput::devTty},
     kCountPrompt +
         "x\nstudrec: cannot read the number of records: not a number: "
         "\"x\"\n",
     "",
     1,
     ""},
    // What was typed is echoed on the other terminal, not on this screen.
    {"standard input on a terminal of its own",
     {{kCountPrompt, "abc\n"}},
     {.in = TerminalInput::otherTerminal},
     kCountPrompt +
         "\nstudrec: cannot read the number of records: not a number: "
         "\"abc\"\n",
     "",
     1,
     ""},
    // The prompts for a file's answers go out in whole buffers, the rest at
    // the end: the message still starts on a line of its own.
    {"answers from a file, a message after more than a buffer of prompts",
     {},
     {.in = TerminalInput::file, .input = thirteenThenHeavy()},
     prompts(13) +
         "\r\nEnter name sex enter weight \nstudrec: record 14: cannot read "
         "the weight: not a number: \"heavy\"\n",
     "",
     1,
     thirteenLines()},
    // The message starts on a line of its own after the last write, though
    // a line feed lies in the buffer just past what it held.
    {"answers from a file, the last write 26 bytes",
     {},
     {.in = TerminalInput::file, .input = kSevenWithNineRejected},
     prompts(6) + upToTheWeight(9) +
         "\nstudrec: record 7: cannot read the weight: not a number: "
         "\"xx\"\n",
     "",
     1,
     "7\r\n" + repeated(storedLine("A", 'F', "55.50", 30), 6)},
    {"answers from a file, the last write 64 bytes",
     {},
     {.in = TerminalInput::file, .input = kFoundBySearch},
     kCountPrompt + upToTheWeight(4) + "enter age " + upToTheWeight(0) +
         "enter age " + upToTheWeight(2) + "enter age " + upToTheWeight(7) +
         "enter age " + upToTheWeight(0) +
         "enter age \nstudrec: record 5: cannot read the age: end of input\n",
     "",
     1,
     "19\r\n" + storedLine("F", 'F', "55.50", 30) +
         storedLine("X", 'F', "55.50", 30) + storedLine("A", 'F', "55.50", 30) +
         storedLine("A", 'F', "55.50", 30)},
    // Each record's prompts are on the screen before its line.
    {"store.dat on the screen, answers from a file",
     {},
     {.in = TerminalInput::file, .input = kTwoRecords},
     kTwoRecordsOnScreen,
     "",
     0,
     "<missing>",
     true},
    {"store.dat on the screen, answers from a pipe",
     {},
     {.in = TerminalInput::pipe, .input = kTwoRecords},
     kTwoRecordsOnScreen,
     "",
     0,
     "<missing>",
     true},
};

TEST(Terminal, ShowsWhatAPersonSees) {
  for (const Session& s : kSessions) {
    SCOPED_TRACE(s.what);
    TempDir dir;
    if (s.storeOnScreen) {
      std::filesystem::create_symlink("/dev/tty", dir.file("store.dat"));
    }
    Terminal t(dir, s.options);
    for (const Step& step : s.steps) {
      ASSERT_TRUE(t.waitFor(step.prompt)) << testing::PrintToString(t.screen());
      t.type(step.typed);
    }
    RunResult r = t.finish();
    EXPECT_EQ(r.out, onScreen(s.screen));
    EXPECT_EQ(r.err, s.err);
    EXPECT_EQ(r.status, s.status);
    EXPECT_EQ(dir.read("store.dat"), s.file);
  }
}

// At a terminal every line is synced before the program waits for the
// next answer, so that a record a person saw taken survives a crash of the
// system; answers typed ahead, or pasted, are read without a sync.
TEST(Terminal, SyncsBeforeEachWaitAfterALine) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  // Two records typed answer by answer, the first named `name`, of the
  // weight and age given.
  auto oneByOne = [](const std::string& name,
                     const std::string& weight = "55.5",
                     const std::string& age = "30") {
    return std::vector<Step>{{kCountPrompt, "2\n"},
                             {"Enter name ", name + "\n"},
                             {"sex ", "f\n"},
                             {"enter weight ", weight + "\n"},
                             {"enter age ", age + "\n"},
                             {"Enter name ", "Bob\n"},
                             {"sex ", "m\n"},
                             {"enter weight ", "72\n"},
                             {"enter age ", "19\n"}};
  };
  const std::vector<std::string> syncedOneByOne = {
      "read", "sync", "read", "read", "read", "read",
      "sync", "read", "read", "read", "read", "sync"};
  struct Case {
    std::string what;
    std::vector<Step> steps;
    std::vector<std::string> calls;
    // The first record's name, weight text and age.
    std::string name = "Ann";
    std::string weightText = "55.50";
    int age = 30;
  };
  std::vector<Case> cases = {
      {"typed answer by answer", oneByOne("Ann"), syncedOneByOne},
      {"pasted at once",
       {{kCountPrompt, "2\nAnn\nf\n55.5\n30\nBob\nm\n72\n19\n"}},
       {"read", "read", "read", "read", "read", "read", "read", "read", "read",
        "sync"}},
  };
  // The first record's line fills the 512-byte output buffer, or just
  // passes it, with its line end.
  for (std::size_t size = 510; size <= 514; ++size) {
    const std::size_t name = size - 10;
    cases.push_back({"a line of " + std::to_string(size) + " bytes",
                     oneByOne(std::string(name, 'n')), syncedOneByOne,
                     std::string(name, 'n')});
  }
  // The same with the longest weight and age, whose lines are laid out in
  // the buffer itself up to those that come within two bytes of its room.
  for (std::size_t size = 510; size <= 514; ++size) {
    const std::size_t name = size - 57;
    cases.push_back(
        {"a line of " + std::to_string(size) +
             " bytes with the longest weight and age",
         oneByOne(std::string(name, 'n'), "-3.4028234e38", "-2147483648"),
         syncedOneByOne, std::string(name, 'n'),
         "-340282326356119256160000000000000000000.00", -2147483647 - 1});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string trace = dir.file("../trace");
    Terminal t(dir, {.launcher = traced(trace, "read,fdatasync")});
    for (const Step& step : c.steps) {
      ASSERT_TRUE(t.waitFor(step.prompt)) << testing::PrintToString(t.screen());
      ASSERT_TRUE(t.waitUntilReading());
      t.type(step.typed);
    }
    RunResult r = t.finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("store.dat"),
              "2\r\n" + storedLine(c.name, 'f', c.weightText, c.age) +
                  storedLine("Bob", 'm', "72.00", 19));
    // The loader reads the program's libraries first, and the file's
    // descriptor is whichever the system gave.
    std::vector<std::string> calls;
    for (const std::string& call : tracedCalls(trace)) {
      if (call == "read(0,") calls.emplace_back("read");
      if (call.starts_with("fdatasync")) calls.emplace_back("sync");
    }
    EXPECT_EQ(calls, c.calls);
  }
}

// A store.dat that is no regular file, such as a device, holds nothing that
// a sync keeps: before a wait for an answer the program neither syncs it
// nor looks whether more input is there. The terminal does not echo, so
// that neither does the program look for input typed ahead to echo it.
TEST(Terminal, StoreDatThatIsNoFileIsNeverSynced) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  ASSERT_EQ(symlink("/dev/null", dir.file("store.dat").c_str()), 0);
  const std::string trace = dir.file("../trace");
  Terminal t(dir, {.echoOff = true,
                   .launcher = traced(trace, "read,poll,ppoll,fdatasync")});
  const std::vector<Step> steps = {{kCountPrompt, "1\n"},
                                   {"Enter name ", "Ann\n"},
                                   {"sex ", "f\n"},
                                   {"enter weight ", "55.5\n"},
                                   {"enter age ", "30\n"}};
  for (const Step& step : steps) {
    ASSERT_TRUE(t.waitFor(step.prompt)) << testing::PrintToString(t.screen());
    ASSERT_TRUE(t.waitUntilReading());
    t.type(step.typed);
  }
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 0);
  // The loader reads the program's libraries first.
  std::vector<std::string> calls;
  for (const std::string& call : tracedCalls(trace)) {
    if (call == "read(0,") calls.emplace_back("read");
    if (call.starts_with("poll") || call.starts_with("ppoll")) {
      calls.emplace_back("look");
    }
    if (call.starts_with("fdatasync")) calls.emplace_back("sync");
  }
  EXPECT_EQ(calls, std::vector<std::string>(5, "read"));
}

// A store.dat that is a link to the terminal where the messages go holds
// nothing that a message could change: a failure to open it is shown
// there, as any other. The link is made once the terminal is the
// program's, and strace makes the open fail.
TEST(Terminal, ShowsAFailedOpenOfAStoreDatThatIsTheTerminal) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string trace = dir.file("../trace");
  std::vector<std::string> launcher = {
      "sh", "-c", "ln -s \"$(tty)\" store.dat && exec \"$@\"", "sh"};
  const std::vector<std::string> strace =
      traced(trace, "openat", "openat:error=EACCES", "store.dat");
  launcher.insert(launcher.end(), strace.begin(), strace.end());
  Terminal t(dir, {.launcher = launcher});
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "studrec: cannot open store.dat: Permission denied\r\n");
}

// Where the terminal's modes cannot be read (a terminal hung up between
// the program's looks at it fails the later ones with EIO), it takes it for
// one that does not echo: the message starts on a line of its own, below
// the answer's echo. strace fails the look at the modes of standard input
// that comes after the look at its session, found in a run that fails
// none.
TEST(Terminal, ModesThatCannotBeReadAreTakenAsNoEcho) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  auto session = [](Terminal& t) {
    if (!t.waitFor(kCountPrompt)) return false;
    t.type("x\n");
    return true;
  };
  TempDir probe;
  const std::string probeTrace = probe.file("../trace");
  {
    Terminal t(probe, {.launcher = traced(probeTrace, "ioctl")});
    ASSERT_TRUE(session(t));
    t.finish();
  }
  std::ifstream in(probeTrace);
  std::size_t calls = 0, echoLook = 0;
  bool sessionSeen = false;
  for (std::string line; std::getline(in, line) && echoLook == 0;) {
    if (line.find("ioctl(") == std::string::npos) continue;
    ++calls;
    if (line.find("ioctl(0, TIOCGSID") != std::string::npos) sessionSeen = true;
    if (sessionSeen && line.find("ioctl(0, TCGETS") != std::string::npos) {
      echoLook = calls;
    }
  }
  ASSERT_GT(echoLook, 0u);
  TempDir dir;
  Terminal t(dir, {.launcher = traced(
                       dir.file("../trace"), "ioctl",
                       "ioctl:error=EIO:when=" + std::to_string(echoLook))});
  ASSERT_TRUE(session(t));
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, onScreen(kCountPrompt +
                            "x\n\nstudrec: cannot read the number of records: "
                            "not a number: \"x\"\n"));
}

// A message goes to standard error in one write, with the line end that
// the screen needs before it, so that another program writing to the same
// terminal does not come inside its line.
TEST(Terminal, AMessageIsOneWrite) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  const std::string trace = dir.file("../trace");
  Terminal t(dir, {.launcher = traced(trace, "write,writev")});
  ASSERT_TRUE(t.waitFor(kCountPrompt));
  t.type("1\nAnn\nf\nheavy\n");
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 1);
  const std::string message =
      "\nstudrec: record 1: cannot read the weight: not a number: "
      "\"heavy\"\n";
  EXPECT_TRUE(r.out.ends_with(onScreen(message)));
  std::vector<std::string> toError;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    if (line.find("write(2, ") != std::string::npos) toError.push_back(line);
  }
  ASSERT_EQ(toError.size(), 1u);
  EXPECT_TRUE(toError[0].ends_with(" = " + std::to_string(message.size())))
      << toError[0];
}

// A sync that fails, or a store.dat that another program removed, stops
// the run at once, before the next wait, with the message on a line of its
// own. After an answer that failed, the sync at the end still fails the
// run, and its message follows the first without an empty line.
TEST(Terminal, AFailureOfStoreDatEndsTheRun) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* what;
    // A failure of fdatasync made by strace; none where empty.
    std::string inject;
    TerminalOptions options;
    std::vector<Step> steps;
    // Removes store.dat once the first step is typed and read.
    bool remove;
    std::string screen, file;
  } cases[] = {
      {"a sync that fails before a wait",
       "fdatasync:error=EIO",
       {},
       {{kCountPrompt, "2\n"}},
       false,
       kCountPrompt + "2\n\r\nEnter name \nstudrec: cannot write store.dat: "
                      "Input/output error\n",
       "2\r\n"},
      {"store.dat removed",
       "",
       {},
       {{kCountPrompt, "2\n"},
        {"Enter name ", "Ann\n"},
        {"sex ", "f\n"},
        {"enter weight ", "55.5\n"},
        {"enter age ", "30\n"}},
       true,
       kCountPrompt +
           "2\n\r\nEnter name Ann\nsex f\nenter weight 55.5\nenter age "
           "30\n\r\nEnter name \nstudrec: cannot write store.dat: it was "
           "removed or replaced during the run\n",
       "<missing>"},
      {"an answer that failed, then the sync at the end",
       "fdatasync:error=EIO",
       {.in = TerminalInput::file, .input = "2\na\nf\n1\n2\nb\nm\nheavy\n"},
       {},
       false,
       prompts(1) +
           "\r\nEnter name sex enter weight \nstudrec: record 2: cannot read "
           "the weight: not a number: \"heavy\"\nstudrec: cannot write "
           "store.dat: Input/output error\n",
       "2\r\n" + storedLine("A", 'F', "1.00", 2)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.inject.empty()) {
      c.options.launcher = traced(dir.file("../trace"), "fdatasync", c.inject);
    }
    Terminal t(dir, c.options);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      ASSERT_TRUE(t.waitFor(c.steps[i].prompt))
          << testing::PrintToString(t.screen());
      t.type(c.steps[i].typed);
      if (c.remove && i == 0) {
        ASSERT_TRUE(t.waitFor("Enter name "));
        ASSERT_TRUE(t.waitUntilReading());
        std::filesystem::remove(dir.file("store.dat"));
      }
    }
    RunResult r = t.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, onScreen(c.screen));
    EXPECT_EQ(dir.read("store.dat"), c.file);
  }
}

// Standard output and standard error on terminals that are not the
// program's controlling one, opened by name, with the answers from a file:
// there the terminals are told apart by their devices. On one terminal the
// message starts on a line of its own after a prompt; on two, nothing goes
// before it. What decides it is the last byte that went out of standard
// output's 512-byte buffer: eight records, then six rejected sex answers,
// leave the buffer's last write ending in a blank after a line end.
TEST(Terminal, MessageOnTerminalsThatAreNotTheControllingOne) {
  std::string eightThenSixRejected = "9\n";
  for (int i = 0; i < 8; ++i) eightThenSixRejected += "a\nf\n1\n2\n";
  eightThenSixRejected += "B\nx\nx\nx\nx\nx\nx\nf\nxx\n";
  std::string sixRejected = prompts(8) + "\r\nEnter name sex ";
  for (int i = 0; i < 6; ++i) sixRejected += kSexAgain + "sex ";
  sixRejected += "enter weight ";
  const std::string badCount =
      "studrec: cannot read the number of records: not a number: \"x\"\n";
  struct Case {
    const char* what;
    bool oneTerminal;
    std::string input;
    // What each terminal shows: standard output's, and standard error's
    // where that is another.
    std::string out, err;
  } cases[] = {
      {"one terminal, a count that fails", true, "x\n",
       kCountPrompt + "\n" + badCount, ""},
      {"two terminals, a count that fails", false, "x\n", kCountPrompt,
       badCount},
      {"one terminal, a weight that fails after six rejected sex answers", true,
       eightThenSixRejected,
       sixRejected +
           "\nstudrec: record 9: cannot read the weight: not a number: "
           "\"xx\"\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OwnTerminal out, other;
    ASSERT_FALSE(out.name().empty());
    ASSERT_FALSE(other.name().empty());
    const OwnTerminal& err = c.oneTerminal ? out : other;
    TempDir dir;
    RunResult r = runProgram(
        dir, {.input = c.input, .launcher = streamsTo(out.name(), err.name())});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(out.written(), c.out);
    EXPECT_EQ(other.written(), c.err);
  }
}

// The tests' own runs: none outlives the test that started it.

// Standard input that never ends: a named pipe that the test holds open for
// writing while the program reads it.
class EndlessInput {
 public:
  explicit EndlessInput(const TempDir& dir) : path_(dir.file("../answers")) {
    // Opened for reading too, so that the open does not wait for a reader.
    if (mkfifo(path_.c_str(), 0644) == 0) {
      fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    }
  }
  ~EndlessInput() {
    if (fd_ >= 0) close(fd_);
  }
  EndlessInput(const EndlessInput&) = delete;
  EndlessInput& operator=(const EndlessInput&) = delete;
  bool ready() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Whether store.dat's lock comes free within ten seconds: the program that
// held it has ended.
bool lockComesFree(const TempDir& dir) {
  const std::string path = dir.file("store.dat");
  if (!std::filesystem::exists(path)) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (lockHeld(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A test process that is killed takes its run with it, also one that runs
// as another user: the change of user clears what ties a process to its
// parent.
TEST(TestRun, EndsWhenTheTestProcessIsKilled) {
  for (bool unprivileged : {false, true}) {
    SCOPED_TRACE(unprivileged ? "as another user" : "as the test's user");
    TempDir dir;
    EndlessInput input(dir);
    ASSERT_TRUE(input.ready());
    // The program empties store.dat only once it holds the lock.
    dir.write("store.dat", "old");
    chmod(dir.file("store.dat").c_str(), 0666);
    pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
      try {
        Running run(dir,
                    {.inputPath = input.path(), .unprivileged = unprivileged});
        for (;;) pause();
      } catch (...) {
      }
      _exit(1);
    }
    bool started = dir.waitFor("store.dat", "");
    EXPECT_TRUE(sendSignal(test, SIGKILL));
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(lockComesFree(dir));
  }
}

// A run that times out is killed with the processes it started: here the
// program, which a shell runs as its child. The program must have asked
// for the count by then; a busy machine may be slower to start it, and the
// run is then made again with twice the time.
TEST(TestRun, ThatTimesOutEndsWithAllItStarted) {
  for (std::chrono::milliseconds timeout = 1s; timeout <= 32s; timeout *= 2) {
    TempDir dir;
    EndlessInput input(dir);
    ASSERT_TRUE(input.ready());
    RunResult r =
        runProgram(dir, {.inputPath = input.path(),
                         .launcher = {"sh", "-c", "\"$@\"; exit $?", "sh"},
                         .timeout = timeout});
    EXPECT_TRUE(r.timedOut);
    if (r.out.empty()) continue;
    ASSERT_EQ(r.out, kCountPrompt);
    EXPECT_TRUE(lockComesFree(dir));
    return;
  }
  FAIL() << "the program never asked for the count";
}

// The processes, zombies aside, that started with `entry` among their
// environment's variables, by their ids: a zombie's environment reads as
// empty.
std::vector<pid_t> processesMarked(const std::string& entry) {
  std::vector<pid_t> marked;
  std::error_code ignored;
  for (const auto& process :
       std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string id = process.path().filename();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environment(process.path() / "environ", std::ios::binary);
    // Each variable ends in a zero byte.
    for (std::string variable; std::getline(environment, variable, '\0');) {
      if (variable == entry) {
        marked.push_back(std::stoi(id));
        break;
      }
    }
  }
  return marked;
}

// The variable that marks the environment of the ctest below, and so of
// every process it starts.
constexpr char kCtestMark[] = "STUDREC_KILLED_CTEST";

// A ctest that is killed takes its test programs with it, and they take
// their runs. The test runs ctest on itself, in an environment marked with
// a variable of its own, and there plays a slow test: its run waits for an
// answer that never comes. Once that run's program holds store.dat, ctest
// is killed, and within seconds no process with the mark may be left.
// Each run of the test has a mark of its own, so that runs of the suite
// side by side do not see each other's processes.
TEST(TestRun, EndsWithTheCtestThatRunsIt) {
  const testing::TestInfo* self =
      testing::UnitTest::GetInstance()->current_test_info();
  const std::string name =
      std::string(self->test_suite_name()) + "." + self->name();
  if (std::getenv(kCtestMark) != nullptr) {
    TempDir dir;
    EndlessInput input(dir);
    ASSERT_TRUE(input.ready());
    // The program empties store.dat once it holds the lock.
    dir.write("store.dat", "old");
    Running run(dir, {.inputPath = input.path()});
    ASSERT_TRUE(dir.waitFor("store.dat", ""));
    // Tells the test that started ctest, in whose folder this one's
    // temporary files are.
    std::ofstream running(std::filesystem::temp_directory_path() / "running");
    running.close();
    std::this_thread::sleep_for(30s);
    return;
  }
  // ctest's own files, and the folders of the test that it runs.
  TempDir scratch;
  std::string command =
      "[==[" + std::filesystem::read_symlink("/proc/self/exe").string() +
      "]==] [==[--gtest_filter=" + name + "]==]";
#ifdef STUDREC_TEST_EMULATOR
  command = "[==[" STUDREC_TEST_EMULATOR "]==] " + command;
#endif
  scratch.write("CTestTestfile.cmake", "add_test(slow " + command + ")\n");
  const std::string mark =
      std::to_string(getpid()) + "." +
      std::to_string(
          std::chrono::steady_clock::now().time_since_epoch().count());
  // What the killed ctest leaves is handed to this process, not to the
  // system's first one, so that it stays below the test, which may end it.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t parent = getpid();
  const pid_t ctest = fork();
  ASSERT_GE(ctest, 0);
  if (ctest == 0) {
    // Should this test be killed, ctest goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) raise(SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    setenv(kCtestMark, mark.c_str(), 1);
    setenv("TMPDIR", scratch.path().c_str(), 1);
    execl(STUDREC_CTEST, "ctest", "--test-dir", scratch.path().c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + 60s;
  bool running = false;
  while (!(running = std::filesystem::exists(scratch.file("running"))) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(sendSignal(ctest, SIGKILL));
  waitpid(ctest, nullptr, 0);
  const std::string entry = std::string(kCtestMark) + "=" + mark;
  std::vector<pid_t> left = processesMarked(entry);
  for (deadline = std::chrono::steady_clock::now() + 5s;
       !left.empty() && std::chrono::steady_clock::now() < deadline;
       left = processesMarked(entry)) {
    std::this_thread::sleep_for(10ms);
  }
  // Whatever is left is ended here, so that the suite leaves nothing.
  for (pid_t pid : left) sendSignalBelow(getpid(), pid, SIGKILL);
  EXPECT_TRUE(running) << "the program never ran under ctest";
  EXPECT_EQ(left.size(), 0u) << "processes left of the killed ctest";
}

}  // namespace
