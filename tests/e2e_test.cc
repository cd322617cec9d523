// The built program, driven as people drive it: answers from a file, a pipe
// and a terminal; standard output, store.dat and the exit status compared
// byte for byte.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "prompts.h"
#include "run_program.h"

namespace {

std::string blanks(int n) { return std::string(n, ' '); }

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
     "2\r\nANN LEE" + blanks(18) + "F55.5030\r\nBOB" + blanks(22) +
         "M72.0019\r\n",
     0, ""},
    {"carriage returns in the answers are removed",
     "1\r\nAnn\r\nf\r\n5.5\r\n7\r\n", prompts(1),
     "1\r\nANN" + blanks(22) + "F5.50 7 \r\n", 0, ""},
    {"count of zero asks nothing", "0\n", kCountPrompt, "0\r\n", 0, ""},
    {"negative count asks nothing", "-2\nAnn\n", kCountPrompt, "-2\r\n", 0, ""},
    {"count with leading zeros and empty lines before it",
     "\n \n\t002\na\nf\n1\n1\nb\nm\n2\n2\n", prompts(2),
     "2\r\nA" + blanks(24) + "F1.00 1 \r\nB" + blanks(24) + "M2.00 2 \r\n", 0,
     ""},
    {"blank after the count leaves an empty first name",
     "2 \nF\n1\n2\nx\nm\n3\n4\n", prompts(2),
     "2\r\n" + blanks(25) + "F1.00 2 \r\nX" + blanks(24) + "M3.00 4 \r\n", 0,
     ""},
    {"sex asked again until F or M", "1\nAl\nx\n\nqm\n-0.004\n101\n",
     kCountPrompt + "\r\nEnter name sex " + kSexAgain + "sex " + kSexAgain +
         "sex enter weight enter age ",
     "1\r\nAL" + blanks(23) + "M-0.00101\r\n", 0, ""},
    {"blanks around a name stay", "1\n  Al \nm\n123.45\n-5\n", prompts(1),
     "1\r\n  AL " + blanks(20) + "M123.45-5\r\n", 0, ""},
    {"a long name is written whole",
     "1\n" + std::string(30, 'n') + "\nf\n0\n0\n", prompts(1),
     "1\r\n" + std::string(30, 'N') + "F0.00 0 \r\n", 0, ""},
    {"huge weights are infinite, not errors",
     "2\na\nf\n1e39\n1\nb\nm\n-1e39\n2\n", prompts(2),
     "2\r\nA" + blanks(24) + "F+INF 1 \r\nB" + blanks(24) + "M-INF 2 \r\n", 0,
     ""},
    {"what follows an age is the next name",
     "2\na\nf\n50\n21 years\nm\n60\n22\n",
     kCountPrompt + kRecordPrompts +
         "\r\nEnter name sex enter weight enter age ",
     "2\r\nA" + blanks(24) + "F50.0021\r\nYEARS" + blanks(20) + "M60.0022\r\n",
     0, ""},
    {"an age that ends the input completes the last record", "1\na\nf\n1\n2",
     prompts(1), "1\r\nA" + blanks(24) + "F1.00 2 \r\n", 0, ""},
    {"'female' leaves 'male' for the weight", "1\nAnn\nfemale\n50\n20\n",
     kCountPrompt + "\r\nEnter name sex enter weight ", "1\r\n", 1,
     "studrec: record 1: cannot read the weight: not a number\n"},
    {"the input ends inside a record", "3\na\nf\n1\n2\nBob",
     kCountPrompt + kRecordPrompts + "\r\nEnter name sex ",
     "3\r\nA" + blanks(24) + "F1.00 2 \r\n", 1,
     "studrec: record 2: cannot read the sex: end of input\n"},
    {"the input ends before a name", "2\na\nm\n1\n2\n",
     kCountPrompt + kRecordPrompts + "\r\nEnter name ",
     "2\r\nA" + blanks(24) + "M1.00 2 \r\n", 1,
     "studrec: record 2: cannot read the name: end of input\n"},
    {"the input ends after a rejected sex", "1\na\nx",
     kCountPrompt + "\r\nEnter name sex " + kSexAgain + "sex ", "1\r\n", 1,
     "studrec: record 1: cannot read the sex: end of input\n"},
    {"an age out of range", "1\na\nm\n1\n2147483648\n", prompts(1), "1\r\n", 1,
     "studrec: record 1: cannot read the age: out of range\n"},
    {"a weight without exponent digits", "1\na\nm\n5e\n1\n",
     kCountPrompt + "\r\nEnter name sex enter weight ", "1\r\n", 1,
     "studrec: record 1: cannot read the weight: not a number\n"},
    {"no count at all", "", kCountPrompt, "", 1,
     "studrec: cannot read the number of records: end of input\n"},
    {"count that is not a number", "abc\n", kCountPrompt, "", 1,
     "studrec: cannot read the number of records: not a number\n"},
    {"count out of range", "2147483648\n", kCountPrompt, "", 1,
     "studrec: cannot read the number of records: out of range\n"},
    {"count with too many digits", std::string(5133, '0') + "1\n", kCountPrompt,
     "", 1, "studrec: cannot read the number of records: too many digits\n"},
    {"count of 5132 digits", std::string(5131, '0') + "1\na\nf\n1\n1\n",
     prompts(1), "1\r\nA" + blanks(24) + "F1.00 1 \r\n", 0, ""},
    {"Ctrl+Z first in the input ends it",
     "\x1a"
     "1\na\nf\n1\n1\n",
     kCountPrompt, "", 1,
     "studrec: cannot read the number of records: end of input\n"},
    {"Ctrl+Z drops the rest of its read", "1\na\nf\n1\n2\x1a\nb\nm\n",
     prompts(1), "1\r\nA" + blanks(24) + "F1.00 2 \r\n", 0, ""},
    {"Ctrl+Z first in the second read ends the input",
     "2\n" + std::string(500, 'a') + "\nf\n1.25\n2\n" + "\x1a" + "b\nm\n1\n2\n",
     kCountPrompt + kRecordPrompts + "\r\nEnter name ",
     "2\r\n" + std::string(500, 'A') + "F1.25 2 \r\n", 1,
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
TEST(Program, StandardOutputThatFailsLosesOnlyThePrompts) {
  // Enough records that prompts go out long after the first failed write.
  std::string many = "2000\n", manyFile = "2000\r\n";
  for (int i = 0; i < 2000; ++i) {
    many += "Name\nm\n70.25\n40\n";
    manyFile += "NAME" + blanks(21) + "M70.2540\r\n";
  }
  struct Case {
    const char* what;
    std::string input, file;
    int status;
    std::string err;
  } cases[] = {
      {"one record", "1\na\nf\n1\n2\n", "1\r\nA" + blanks(24) + "F1.00 2 \r\n",
       0, ""},
      {"many records", many, manyFile, 0, ""},
      {"the input ends inside a record", "3\na\nf\n1\n2\nBob",
       "3\r\nA" + blanks(24) + "F1.00 2 \r\n", 1,
       "studrec: record 2: cannot read the sex: end of input\n"},
  };
  struct Output {
    const char* what;
    Stdout to;
  } outputs[] = {{"closed", Stdout::closed},
                 {"a full device", Stdout::full},
                 {"a pipe whose reader has gone", Stdout::brokenPipe}};
  for (const Output& o : outputs) {
    for (Stdin from : {Stdin::file, Stdin::pipe}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(o.what) + ", " + c.what +
                     (from == Stdin::file ? ", from a file" : ", from a pipe"));
        TempDir dir;
        RunResult r =
            runProgram(dir, {.input = c.input, .from = from, .to = o.to});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(dir.read("store.dat"), c.file);
      }
    }
  }
}

TEST(Program, ASecondRunInTheSameFolderIsRefused) {
  TempDir dir;
  Running first(dir, {});
  ASSERT_TRUE(first.send("2\nAnn\nf\n55.5\n30\n"));
  const std::string firstLines = "2\r\nANN" + blanks(22) + "F55.5030\r\n";
  ASSERT_TRUE(dir.waitFor("store.dat", firstLines));

  RunResult second = runProgram(dir, {.input = "1\nBob\nm\n72\n19\n"});
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err,
            "studrec: cannot open store.dat: in use by another run\n");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(dir.read("store.dat"), firstLines);

  ASSERT_TRUE(first.send("Bob\nm\n72\n19\n"));
  RunResult r = first.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("store.dat"),
            firstLines + "BOB" + blanks(22) + "M72.0019\r\n");
}

// The file is emptied once, when it is opened, and synced once, at the end:
// a run that succeeds cuts nothing back and adds no call per record.
TEST(Program, SyncsTheFileOnceAndCutsNothing) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  std::string input = "3\n", file = "3\r\n";
  for (int i = 0; i < 3; ++i) {
    input += "Name\nm\n70.25\n40\n";
    file += "NAME" + blanks(21) + "M70.2540\r\n";
  }
  TempDir dir;
  const std::string trace = dir.file("../trace");
  RunResult r = runProgram(
      dir, {.input = input,
            // LeakSanitizer, where the program is built with it,
            // cannot run under a tracer.
            .launcher = {"strace", "-f", "-qq", "-E",
                         "ASAN_OPTIONS=detect_leaks=0", "-o", trace, "-e",
                         "trace=fdatasync,fsync,ftruncate,flock"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("store.dat"), file);
  std::ifstream in(trace);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    // strace -f puts the process number first; the file's descriptor is
    // whichever the system gave.
    line.erase(0, line.find_first_not_of("0123456789 "));
    std::size_t open = line.find('(') + 1;
    line.replace(open, line.find_first_not_of("0123456789", open) - open, "fd");
    calls.push_back(line.substr(0, line.find(')') + 1));
  }
  const std::vector<std::string> expected = {
      "flock(fd, LOCK_EX|LOCK_NB)", "ftruncate(fd, 0)", "fdatasync(fd)"};
  EXPECT_EQ(calls, expected);
}

// Calls on store.dat that fail, made to fail for real by strace's fault
// injection: where the file system has no locks the run goes on; a file
// that cannot be emptied is reported before anything is asked; a close
// that fails fails the run.
TEST(Program, CopesWithFileCallsThatFail) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  const std::string input = "1\na\nf\n1\n2\n";
  const std::string file = "1\r\nA" + blanks(24) + "F1.00 2 \r\n";
  struct Case {
    const char* what;
    // strace's options that choose the call and the way it fails.
    std::vector<std::string> fault;
    std::string out;
    std::string file;
    int status;
    std::string err;
  } cases[] = {
      {"no locks",
       {"-e", "trace=flock", "-e", "inject=flock:error=ENOLCK"},
       prompts(1),
       file,
       0,
       ""},
      {"emptying fails",
       {"-e", "trace=ftruncate", "-e", "inject=ftruncate:error=EIO:when=1"},
       "",
       "kept",
       1,
       "studrec: cannot open store.dat: Input/output error\n"},
      // Only the close of store.dat, which -P picks by its name.
      {"closing fails",
       {"-P", "store.dat", "-e", "trace=close", "-e", "inject=close:error=EIO"},
       prompts(1),
       file,
       1,
       "studrec: cannot write store.dat: Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // An earlier file, which -P needs: strace resolves the name as it
    // starts.
    dir.write("store.dat", "kept");
    const std::string trace = dir.file("../trace");
    // LeakSanitizer, where the program is built with it, cannot run under a
    // tracer.
    std::vector<std::string> launcher = {
        "strace",
        "-f",
        "--quiet=attach,personality,exit,path-resolution",
        "-E",
        "ASAN_OPTIONS=detect_leaks=0",
        "-o",
        trace};
    launcher.insert(launcher.end(), c.fault.begin(), c.fault.end());
    RunResult r = runProgram(dir, {.input = input, .launcher = launcher});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.read("store.dat"), c.file);
    // One call was made to fail: the run met the fault.
    std::ifstream in(trace);
    int injected = 0;
    for (std::string line; std::getline(in, line);) {
      injected += line.ends_with("(INJECTED)");
    }
    EXPECT_EQ(injected, 1);
  }
}

TEST(Program, LargeOutputIsWrittenWhole) {
  std::string input = "300\n", file = "300\r\n";
  for (int i = 0; i < 300; ++i) {
    input += "Name\nm\n70.25\n40\n";
    file += "NAME" + blanks(21) + "M70.2540\r\n";
  }
  for (Stdin from : {Stdin::file, Stdin::pipe}) {
    TempDir dir;
    RunResult r = runProgram(dir, {.input = input, .from = from});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, prompts(300));
    EXPECT_EQ(dir.read("store.dat"), file);
  }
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

// At a terminal: each prompt is on the screen before the program waits.

TEST(Terminal, DialogueAnsweredPromptByPrompt) {
  TempDir dir;
  Terminal t(dir);
  ASSERT_TRUE(t.waitFor(kCountPrompt));
  t.type("1\n");
  ASSERT_TRUE(t.waitFor("\r\nEnter name "));
  t.type("Ann Lee\n");
  ASSERT_TRUE(t.waitFor("sex "));
  t.type("x\n");
  ASSERT_TRUE(t.waitFor(kSexAgain + "sex "));
  t.type("f\n");
  ASSERT_TRUE(t.waitFor("enter weight "));
  t.type("55.5\n");
  ASSERT_TRUE(t.waitFor("enter age "));
  t.type("30\n");
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kCountPrompt + "\r\nEnter name sex " + kSexAgain +
                       "sex enter weight enter age ");
  EXPECT_EQ(dir.read("store.dat"),
            "1\r\nANN LEE" + blanks(18) + "F55.5030\r\n");
}

TEST(Terminal, CtrlDEndsTheDialogueWithTheRecordsSoFar) {
  TempDir dir;
  Terminal t(dir);
  ASSERT_TRUE(t.waitFor(kCountPrompt));
  t.type("5\nAl\nm\n80\n40\n");
  ASSERT_TRUE(t.waitFor("enter age \r\nEnter name "));
  t.endOfInput();
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with(
      "\r\nEnter name \nstudrec: record 2: cannot read the name: end of "
      "input\n"))
      << r.out;
  EXPECT_EQ(dir.read("store.dat"), "5\r\nAL" + blanks(23) + "M80.0040\r\n");
}

TEST(Terminal, NameEndedByCtrlDIsKeptAndTheSexThenFails) {
  TempDir dir;
  Terminal t(dir);
  ASSERT_TRUE(t.waitFor(kCountPrompt));
  t.type("1\n");
  ASSERT_TRUE(t.waitFor("\r\nEnter name "));
  // The first Ctrl+D hands over the partial line, the second ends the input.
  t.type("Bob");
  t.endOfInput();
  t.endOfInput();
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kCountPrompt +
                       "\r\nEnter name sex \nstudrec: record 1: cannot read "
                       "the sex: end of input\n");
  EXPECT_EQ(dir.read("store.dat"), "1\r\n");
}

TEST(Terminal, CtrlZDropsTheRestOfItsLine) {
  TempDir dir;
  Terminal t(dir);
  ASSERT_TRUE(t.waitFor(kCountPrompt));
  t.type("1\nAl\nf\n60\n");
  ASSERT_TRUE(t.waitFor("enter age "));
  // Ctrl+V makes the next key, Ctrl+Z, a plain byte 26.
  t.type("1\x16\x1a\n");
  t.type("2\n");
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("store.dat"), "1\r\nAL" + blanks(23) + "F60.0012\r\n");
}

TEST(Terminal, LineLongerThanOneReadIsTakenWhole) {
  TempDir dir;
  Terminal t(dir);
  ASSERT_TRUE(t.waitFor(kCountPrompt));
  t.type("1\n");
  ASSERT_TRUE(t.waitFor("\r\nEnter name "));
  t.type(std::string(1500, 'z') + "\n");
  ASSERT_TRUE(t.waitFor("sex "));
  t.type("m\n1\n1\n");
  RunResult r = t.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("store.dat"),
            "1\r\n" + std::string(1500, 'Z') + "M1.00 1 \r\n");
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
  int fd = open(dir.file("store.dat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool free = false;
  while (!(free = flock(fd, LOCK_EX | LOCK_NB) == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(fd);
  return free;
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
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(started);
    EXPECT_TRUE(lockComesFree(dir));
  }
}

// A run that times out is killed with the processes it started: here the
// program, which a shell runs as its child.
TEST(TestRun, ThatTimesOutEndsWithAllItStarted) {
  TempDir dir;
  EndlessInput input(dir);
  ASSERT_TRUE(input.ready());
  RunResult r =
      runProgram(dir, {.inputPath = input.path(),
                       .launcher = {"sh", "-c", "\"$@\"; exit $?", "sh"},
                       .timeout = std::chrono::seconds(1)});
  EXPECT_TRUE(r.timedOut);
  ASSERT_EQ(r.out, kCountPrompt);
  EXPECT_TRUE(lockComesFree(dir));
}

}  // namespace
