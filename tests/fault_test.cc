// The built program when the machine fails it: memory or descriptors that
// run out, a disk that fills, a run killed or interrupted part-way, a name
// line of a gigabyte. Each fault is made for real, in a child process, and
// every run is bounded by a timeout.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/deferred_signals.h"
#include "support/own_terminal.h"
#include "support/process_state.h"
#include "support/prompts.h"
#include "support/run_program.h"
#include "support/send_signal.h"
#include "support/stalled_reader.h"
#include "support/stored_line.h"
#include "support/stream_launchers.h"

// AddressSanitizer reserves terabytes of address space, so an address-space
// limit cannot be set on a program built with it; and it makes a gigabyte of
// input slow. The program is built with the same flags as this test.
#if defined(__SANITIZE_ADDRESS__)
#define STUDREC_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STUDREC_SANITIZED 1
#endif
#endif
#ifndef STUDREC_SANITIZED
#define STUDREC_SANITIZED 0
#endif

namespace {

using namespace std::chrono_literals;

constexpr unsigned long long kMiB = 1ull << 20;
constexpr unsigned long long kGiB = 1ull << 30;

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A record as typed and as the line of store.dat it must become.
struct Record {
  std::string name;
  char sex;
  std::string weight, weightText;
  int age;

  std::string input() const {
    return name + "\n" + sex + "\n" + weight + "\n" + std::to_string(age) +
           "\n";
  }
  std::string line() const { return storedLine(name, sex, weightText, age); }
};

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Memory.

TEST(Fault, MemoryRunsOutWhileALongNameIsStored) {
  if (STUDREC_SANITIZED) GTEST_SKIP() << "no address-space limit under ASan";
  TempDir dir;
  Running run(dir, {.memoryLimit = 64 * kMiB});
  Record first{"Ann", 'f', "55.5", "55.50", 30};
  ASSERT_TRUE(run.send("2\n" + first.input()));
  // Twice the limit, so the name cannot be held; the program stops reading
  // somewhere in it.
  std::string chunk(kMiB, 'n');
  for (int i = 0; i < 128 && run.send(chunk); ++i) {
  }
  RunResult r = run.finish();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.err, "studrec: record 2: cannot read the name: out of memory\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read("store.dat"), "2\r\n" + first.line());
  EXPECT_EQ(r.out, prompts(1) + "\r\nEnter name ");
}

// A name line of 1 GiB, or of 64 MiB under the sanitizers, fed through a
// pipe as it is made: the record completes, and (without the sanitizers) the
// program stays within an address-space limit of 2.5 GiB and a resident
// peak of a quarter more than the name and 64 MiB. The pieces the name is
// collected in take no more room than they hold and are given back as they
// are joined, so that the name is held once and needs a little more than
// twice its size: 2 GiB and a few MiB, where pieces that took twice the
// room, or grew by doubling from the 510 bytes that a read left them,
// would need 3 GiB.
TEST(Fault, HugeNameLineIsStoredWithinBoundedMemory) {
  const unsigned long long size = STUDREC_SANITIZED ? 64 * kMiB : kGiB;
  // A period that divides the chunk, so every chunk reads the same.
  std::string chunk;
  while (chunk.size() < kMiB) chunk += "abcdefghijklmnop";
  TempDir dir;
  Running run(dir, {.memoryLimit = STUDREC_SANITIZED ? 0 : 5 * kGiB / 2});
  // The name's first 510 bytes go with the count's line, and every later
  // write ends a multiple of 512 bytes into the input, so that each read
  // from the pipe takes 512 bytes, as from a file, and each mebibyte of
  // the name starts 2 bytes into a read.
  const std::size_t first = 510;
  const std::string rotated = chunk.substr(first) + chunk.substr(0, first);
  ASSERT_TRUE(run.send("1\n" + chunk.substr(0, first)));
  unsigned long long sent = first;
  for (; sent + rotated.size() <= size; sent += rotated.size()) {
    ASSERT_TRUE(run.send(rotated, 120s)) << "the program stopped at " << sent;
  }
  ASSERT_TRUE(run.send(rotated.substr(0, size - sent), 120s));
  ASSERT_TRUE(run.send("\nf\n1\n2\n"));
  RunResult r = run.finish(120s);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, prompts(1));
  std::cout << "peak resident memory for a name of " << size / kMiB
            << " MiB: " << r.peakKiB / 1024 << " MiB\n";
  if (!STUDREC_SANITIZED) {
    EXPECT_LT(static_cast<unsigned long long>(r.peakKiB) * 1024,
              size + size / 4 + 64 * kMiB);
  }

  const std::string tail = "F1.00 2 \r\n";
  ASSERT_EQ(std::filesystem::file_size(dir.file("store.dat")),
            3 + size + tail.size());
  std::ifstream file(dir.file("store.dat"), std::ios::binary);
  std::string head(3, '\0'), read(chunk.size(), '\0');
  file.read(head.data(), 3);
  EXPECT_EQ(head, "1\r\n");
  const std::string name = upper(chunk);
  for (unsigned long long at = 0; at < size; at += chunk.size()) {
    file.read(read.data(), static_cast<std::streamsize>(read.size()));
    ASSERT_EQ(read, name) << "the name differs in its MiB " << at / kMiB;
  }
  read.resize(tail.size());
  file.read(read.data(), static_cast<std::streamsize>(read.size()));
  EXPECT_EQ(read, tail);
}

// A disk that fills, or a file-size limit: the write that passes the limit
// is cut short, the next one fails. The file is then cut back to its last
// whole line, and the run stops with the reason.

std::string typed(const std::vector<Record>& records) {
  std::string input = std::to_string(records.size()) + "\n";
  for (const Record& r : records) input += r.input();
  return input;
}

std::string stored(const std::vector<Record>& records) {
  std::string file = std::to_string(records.size()) + "\r\n";
  for (const Record& r : records) file += r.line();
  return file;
}

// What a failed run leaves when the file could take only `limit` bytes of
// `file`: its whole lines within the limit.
std::string wholeLinesWithin(const std::string& file, std::size_t limit) {
  std::size_t lineEnd =
      limit == 0 ? std::string::npos : file.rfind('\n', limit - 1);
  return lineEnd == std::string::npos ? "" : file.substr(0, lineEnd + 1);
}

// How many records' prompts went by before the write that failed: that of
// the first line that does not fit.
int promptedWithin(const std::string& file, std::size_t limit) {
  return static_cast<int>(lineCount(wholeLinesWithin(file, limit)));
}

std::vector<Record> shortRecords(int count) {
  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records.push_back({"Student", i % 2 ? 'f' : 'm', "55.5", "55.50", 30});
  }
  return records;
}

// Longer than the 512-byte stream buffer: each goes to the system in one
// gathered write, which the limit cuts short.
std::vector<Record> longRecords(int count, std::size_t nameSize = 600) {
  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records.push_back({std::string(nameSize, static_cast<char>('a' + i % 26)),
                       'f', "72", "72.00", 19});
  }
  return records;
}

TEST(Fault, FileSizeLimitLeavesWholeLines) {
  const std::vector<Record> three = shortRecords(3);
  const std::vector<Record> longOnes = longRecords(3);
  const std::size_t line = three[0].line().size();
  const std::size_t longLine = longOnes[0].line().size();
  struct Case {
    const char* what;
    const std::vector<Record>& records;
    std::size_t limit;
  } cases[] = {
      {"in the count line", three, 1},
      {"right after the count line", three, 3},
      {"right after the first record", three, 3 + line},
      {"in the middle of the second record", three, 3 + line + line / 2},
      {"right before the last line end", three, stored(three).size() - 1},
      {"in the first long line", longOnes, 3 + 100},
      {"in the middle of the second long line", longOnes,
       3 + longLine + longLine / 2},
      {"right before the last long line's end", longOnes,
       stored(longOnes).size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = stored(c.records);
    TempDir dir;
    RunResult r =
        runProgram(dir, {.input = typed(c.records), .fileSizeLimit = c.limit});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, "studrec: cannot write store.dat: File too large\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("store.dat"), wholeLinesWithin(file, c.limit));
    EXPECT_EQ(r.out, prompts(promptedWithin(file, c.limit)));
  }
}

// A file system of a few pages, mounted over the run's folder in a mount
// namespace of this test process's own, so that nothing outside sees it.
// Mounting needs root; mounted() says whether it could be done.
class SmallDisk {
 public:
  SmallDisk(const TempDir& dir, std::size_t bytes) : path_(dir.path()) {
    // Once per process: a second unshare would leave the first's mounts.
    static const bool isolated =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        emulatorSeesOwnMounts();
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    mounted_ = isolated && mount("studrec-test", path_.c_str(), "tmpfs", 0,
                                 options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(Fault, FullDiskLeavesWholeLines) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // The first record's line fills the page exactly with the count line.
  const std::vector<Record> toPageEnd = {longRecords(1, page - 3 - 10)[0],
                                         shortRecords(1)[0]};
  const std::vector<Record> shortOnes = shortRecords(page / 35 + 2);
  const std::vector<Record> longOnes =
      longRecords(static_cast<int>(page / 600) + 2);
  struct Case {
    const char* what;
    const std::vector<Record>& records;
    // Bytes of the disk taken before the run.
    std::size_t taken;
  } cases[] = {
      {"full before the count line", shortOnes, page},
      {"full inside a short line", shortOnes, 0},
      {"full inside a long line", longOnes, 0},
      {"full exactly at a line's end", toPageEnd, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = stored(c.records);
    TempDir dir;
    SmallDisk disk(dir, page);
    if (!disk.mounted()) {
      GTEST_SKIP() << "a file system cannot be mounted here: that needs root "
                      "and the right to make a mount namespace";
    }
    if (c.taken != 0) dir.write("taken", std::string(c.taken, 'x'));
    RunResult r = runProgram(dir, {.input = typed(c.records)});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.err,
              "studrec: cannot write store.dat: No space left on device\n");
    EXPECT_EQ(r.status, 1);
    const std::size_t room = page - c.taken;
    EXPECT_EQ(dir.read("store.dat"), wholeLinesWithin(file, room));
    EXPECT_EQ(r.out, prompts(promptedWithin(file, room)));
  }
}

// Standard output to a regular file on the same disk, which it fills
// first: every prompt that went out stays there, for only store.dat is cut
// back to its last whole line. Each file takes a page of the disk, and the
// prompts, longer than a record's line, fill theirs first.
TEST(Fault, FullDiskCutsBackOnlyStoreDat) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::vector<Record> records = shortRecords(page / 35 + 2);
  const std::string file = stored(records);
  TempDir dir;
  SmallDisk disk(dir, 2 * page);
  if (!disk.mounted()) {
    GTEST_SKIP() << "a file system cannot be mounted here: that needs root "
                    "and the right to make a mount namespace";
  }
  RunResult r =
      runProgram(dir, {.input = typed(records), .outFile = "prompts"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.err,
            "studrec: cannot write store.dat: No space left on device\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read("store.dat"), wholeLinesWithin(file, page));
  // The prompts go out in whole buffers, which fill the page exactly.
  EXPECT_EQ(dir.read("prompts"),
            prompts(static_cast<int>(records.size())).substr(0, page));
}

// A store.dat replaced during the run by a file of another disk is another
// file even where the two have one inode number, as the first files of
// two new disks do: the run says so, and the replacement is left as it
// is.
TEST(Fault, StoreDatReplacedByAFileOfAnotherDiskIsSeen) {
  TempDir dir, otherDir;
  SmallDisk disk(dir, kMiB), otherDisk(otherDir, kMiB);
  if (!disk.mounted() || !otherDisk.mounted()) {
    GTEST_SKIP() << "a file system cannot be mounted here: that needs root "
                    "and the right to make a mount namespace";
  }
  const std::string first = "2\r\n" + storedLine("ANN", 'F', "55.50", 30);
  Running program(dir, {});
  ASSERT_TRUE(program.send("2\nAnn\nf\n55.5\n30\n"));
  ASSERT_TRUE(dir.waitFor("store.dat", first));
  otherDir.write("other", "other\r\n");
  struct stat named {
  }, other{};
  ASSERT_EQ(stat(dir.file("store.dat").c_str(), &named), 0);
  ASSERT_EQ(stat(otherDir.file("other").c_str(), &other), 0);
  ASSERT_EQ(named.st_ino, other.st_ino);
  ASSERT_NE(named.st_dev, other.st_dev);
  ASSERT_EQ(symlink(otherDir.file("other").c_str(), dir.file("link").c_str()),
            0);
  std::filesystem::rename(dir.file("link"), dir.file("store.dat"));
  ASSERT_TRUE(program.send("Bob\nm\n72\n19\n"));
  RunResult r = program.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "studrec: cannot write store.dat: it was removed or replaced "
            "during the run\n");
  EXPECT_EQ(otherDir.read("other"), "other\r\n");
}

// A memory file with `seals`, which store.dat in `dir` links to; the
// memory file's descriptor, or -1 where it cannot be made.
int sealedStoreDat(const TempDir& dir, int seals) {
  int memory = memfd_create("store", MFD_ALLOW_SEALING);
  if (memory < 0) return -1;
  if (fcntl(memory, F_ADD_SEALS, seals) != 0) {
    close(memory);
    return -1;
  }
  std::filesystem::create_symlink(
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(memory),
      dir.file("store.dat"));
  return memory;
}

// What a memory file holds, up to `most` bytes.
std::string contentOf(int memory, std::size_t most) {
  std::string content(most, '\0');
  ssize_t n = pread(memory, content.data(), content.size(), 0);
  content.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return content;
}

// A file that cannot be made shorter (a memory file sealed against it),
// under a file-size limit that falls inside a line: the part line stays,
// and the message says so.
TEST(Fault, CutThatFailsIsReported) {
  TempDir dir;
  int memory = sealedStoreDat(dir, F_SEAL_SHRINK);
  ASSERT_GE(memory, 0);
  const std::vector<Record> records = shortRecords(2);
  const std::string file = stored(records);
  const std::size_t limit = file.size() - 10;
  RunResult r =
      runProgram(dir, {.input = typed(records), .fileSizeLimit = limit});
  EXPECT_EQ(r.err,
            "studrec: cannot write store.dat: File too large; cannot cut it "
            "back to its last whole line: Operation not permitted\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(contentOf(memory, file.size()), file.substr(0, limit));
  close(memory);
}

// A file sealed against writes fails every write with EPERM, as a file
// system may refuse a write: the run reports it as it reports any other
// error, the one numbered 1 too.
TEST(Fault, WriteThatIsNotPermittedIsReported) {
  TempDir dir;
  int memory = sealedStoreDat(dir, F_SEAL_WRITE);
  ASSERT_GE(memory, 0);
  RunResult r = runProgram(dir, {.input = "1\na\nf\n1\n2\n"});
  EXPECT_EQ(r.err,
            "studrec: cannot write store.dat: Operation not permitted\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kCountPrompt);
  EXPECT_EQ(contentOf(memory, 100), "");
  close(memory);
}

// The same where a disk fills inside a line, and strace fails the cut
// (the second ftruncate: the first empties the file at the start). Unlike
// a run under a file-size limit, this one ends as others do.
TEST(Fault, CutThatFailsOnAFullDiskIsReported) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::vector<Record> records = shortRecords(page / 35 + 2);
  const std::string file = stored(records);
  TempDir dir;
  SmallDisk disk(dir, page);
  if (!disk.mounted()) {
    GTEST_SKIP() << "a file system cannot be mounted here: that needs root "
                    "and the right to make a mount namespace";
  }
  RunResult r =
      runProgram(dir, {.input = typed(records),
                       .launcher = traced(dir.file("../trace"), "ftruncate",
                                          "ftruncate:error=EPERM:when=2")});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.err,
            "studrec: cannot write store.dat: No space left on device; "
            "cannot cut it back to its last whole line: Operation not "
            "permitted\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dir.read("store.dat"), file.substr(0, page));
}

// store.dat a named pipe whose reader takes part of a line longer than
// the pipe holds and goes away: the write under way fails with the pipe's
// reason. A pipe cannot be cut back, so the message says nothing of that.
TEST(Fault, ReaderThatGoesAwayPartWayThroughALineFailsTheWrite) {
  const std::vector<Record> records = longRecords(1, kMiB);
  const std::string file = stored(records);
  TempDir dir;
  StalledReader reader(dir);
  ASSERT_TRUE(reader.ready());
  Running program(dir, {});
  ASSERT_TRUE(program.send(typed(records)));
  // The program has filled the pipe and waits for room. A pipe keeps its
  // bytes in pages, each filled from its start, and a write that goes on
  // past a page needs a free one: once the pipe holds more than all its
  // pages but one, none is free.
  reader.waitUntilMoreThan(reader.capacity() -
                           static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  // The count line, and 1,000 bytes of the record's line.
  std::string got;
  reader.readUntil(got, 3 + 1000);
  reader.close();
  RunResult r = program.finish();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.err, "studrec: cannot write store.dat: Broken pipe\n");
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(got.size(), 3u + 1000);
  EXPECT_TRUE(got == file.substr(0, got.size()));
}

// The limit on descriptors decides where store.dat can go. With none free
// above standard error and a standard one closed, store.dat opens as that
// one and cannot be moved off it: nothing is asked, the message names the
// limit, and the file is left as it was, an earlier one kept and one that
// the open created empty. With one free, store.dat moves there off the
// closed standard output, and the run writes its records.
TEST(Fault, StoreDatUnderALimitOnDescriptors) {
  if (STUDREC_SANITIZED) {
    GTEST_SKIP() << "the sanitizers' runtime does not start with so few "
                    "descriptors";
  }
  const std::string tooMany =
      "studrec: cannot open store.dat: Too many open files\n";
  struct Case {
    const char* what;
    Stdin from;
    Stdout to;
    unsigned long long limit;
    // store.dat before the run; none where null.
    const char* earlier;
    std::string err;
    int status;
    std::string file;
  } cases[] = {
      {"three, standard output closed, an earlier file", Stdin::file,
       Stdout::closed, 3, "kept", tooMany, 1, "kept"},
      {"three, standard input closed, an earlier file", Stdin::closed,
       Stdout::pipe, 3, "kept", tooMany, 1, "kept"},
      {"three, standard input closed", Stdin::closed, Stdout::pipe, 3, nullptr,
       tooMany, 1, ""},
      {"four, standard output closed", Stdin::file, Stdout::closed, 4, nullptr,
       "", 0, "1\r\n" + storedLine("A", 'F', "1.00", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.earlier != nullptr) dir.write("store.dat", c.earlier);
    RunResult r = runProgram(dir, {.input = "1\na\nf\n1\n2\n",
                                   .from = c.from,
                                   .to = c.to,
                                   .openFileLimit = c.limit});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("store.dat"), c.file);
  }
}

// A run ended by a signal while records stream in: every line in store.dat
// is whole and the one that was typed. A SIGKILL can cut the write under way
// where it crosses into a new page of the file, since the kernel stops a
// write there for a signal that ends the program: then the file ends on a
// page boundary, in a part of the next line. A SIGINT waits for the write.

struct Stream {
  const char* what;
  std::string namePrefix;
};

const Stream kStreams[] = {
    {"short lines", "Student "},
    // Longer than the 512-byte stream buffer, so a line goes to the system in
    // one write only if the stream keeps the line end with it.
    {"lines longer than the output buffer", std::string(600, 'q')},
};

Record streamed(const Stream& s, int i) {
  return {s.namePrefix + std::to_string(i), i % 2 ? 'f' : 'm', "60.5", "60.50",
          i % 120};
}

void killPartWay(int signalNumber) {
  constexpr int kRecords = 1000000;
  // Several runs: the signal lands at a different point of the work each time.
  constexpr int kRuns = 8;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  for (const Stream& s : kStreams) {
    SCOPED_TRACE(s.what);
    for (int run = 0; run < kRuns; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      TempDir dir;
      Running program(dir, {});
      std::atomic<bool> stop{false};
      std::thread feeder([&] {
        if (!program.send(std::to_string(kRecords) + "\n")) return;
        for (int i = 1; i <= kRecords && !stop; ++i) {
          if (!program.send(streamed(s, i).input())) return;
        }
      });
      const std::size_t wanted = 50 + 30 * static_cast<std::size_t>(run);
      auto deadline = std::chrono::steady_clock::now() + 20s;
      while (lineCount(dir.read("store.dat")) < wanted + 1 &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(200us);
      }
      program.signal(signalNumber);
      // With its input still open: a Windows program hears of a Ctrl+C a
      // moment later, on a thread of its own, and its input's end must
      // not come first.
      EXPECT_TRUE(endsWithin(program.pid(), 10s));
      stop = true;
      feeder.join();
      RunResult r = program.finish();
      EXPECT_FALSE(r.timedOut);
      EXPECT_EQ(r.status, statusAfter(signalNumber));

      const std::string file = dir.read("store.dat");
      const std::size_t lines = lineCount(file);
      ASSERT_GE(lines, wanted + 1);
      std::string expected = std::to_string(kRecords) + "\r\n";
      for (std::size_t i = 1; i <= lines; ++i) {
        expected += streamed(s, static_cast<int>(i)).line();
      }
      const std::size_t whole = file.rfind('\n') + 1;
      if (whole != file.size()) {
        EXPECT_TRUE(signalNumber == SIGKILL && file.size() % page == 0)
            << "a line cut after " << file.size() - whole << " of its bytes, "
            << file.size() << " bytes into the file";
      }
      ASSERT_EQ(file, expected.substr(0, file.size()));
    }
  }
}

TEST(Fault, KilledPartWayLeavesWholeLinesAndAtMostACutAtAPage) {
  killPartWay(SIGKILL);
}

TEST(Fault, InterruptedPartWayLeavesOnlyWholeLines) { killPartWay(SIGINT); }

bool dumpsCore(int signalNumber) {
  return signalNumber == SIGQUIT || signalNumber == SIGXCPU;
}

// "SIGHUP", or "SIGRTMINplus3" for a real-time one, or "Signal32" for one
// of the two below SIGRTMIN, which have no name: a test's name.
std::string signalName(int signalNumber) {
  if (signalNumber >= SIGRTMIN) {
    const int above = signalNumber - SIGRTMIN;
    return "SIGRTMIN" + (above == 0 ? "" : "plus" + std::to_string(above));
  }
  if (signalNumber >= 32) return "Signal" + std::to_string(signalNumber);
  return std::string("SIG") + sigabbrev_np(signalNumber);
}

class Signal : public testing::TestWithParam<int> {};

// Sent while a line far longer than a page is being written: were the
// program to die there and then, the kernel would stop the write at a
// page. It dies by the same signal once the line is whole.
TEST_P(Signal, WaitsForTheLineUnderWay) {
  const int signalNumber = GetParam();
  const std::size_t nameSize = 64 * kMiB;
  const std::string tail = "F1.00 2 \r\n";
  TempDir inputs;
  const std::string inputPath = inputs.file("long-name");
  {
    std::ofstream input(inputPath, std::ios::binary);
    input << "1\n" << std::string(nameSize, 'n') << "\nf\n1\n2\n";
  }
  const std::size_t whole = 3 + nameSize + tail.size();
  // The signal must land while the line is under way: sent once the line
  // has begun, and the line still short of whole after it was sent. A
  // busy machine may let the line pass between two looks, or between the
  // last look and the signal: that run proves nothing and is made again.
  bool landedInTheLine = false;
  for (int attempt = 0; attempt < 20 && !landedInTheLine; ++attempt) {
    if (attempt > 0) {
      std::cout << "the line was whole before the signal: run again\n";
    }
    TempDir dir;
    Running program(
        dir, {.inputPath = inputPath, .coreDumps = dumpsCore(signalNumber)});
    const std::string path = dir.file("store.dat");
    auto sizeNow = [&path] {
      struct stat st {};
      return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size)
                                          : 0;
    };
    auto deadline = std::chrono::steady_clock::now() + 60s;
    // Looked at often, so that the signal lands while the line is under
    // way, which takes tens of milliseconds.
    std::size_t before = 0;
    while ((before = sizeNow()) <= 3 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50us);
    }
    program.signal(signalNumber);
    landedInTheLine = before > 3 && sizeNow() < whole;
    RunResult r = program.finish(60s);
    EXPECT_FALSE(r.timedOut);
    const std::string file = dir.read("store.dat");
    ASSERT_EQ(file.size(), whole)
        << "a line cut after " << file.size() - 3 << " of its bytes";
    EXPECT_TRUE(file.starts_with("1\r\nNNNN") && file.ends_with("N" + tail));
    // A signal that came late may have found the run ended.
    if (!landedInTheLine) continue;
    EXPECT_EQ(r.status, 128 + signalNumber);
    // AddressSanitizer turns core dumps off.
    if (!STUDREC_SANITIZED) {
      EXPECT_EQ(r.coreDumped, dumpsCore(signalNumber));
    }
  }
  EXPECT_TRUE(landedInTheLine) << "the line was whole before the signal";
}

// One ignored at start, as under nohup, stays ignored; not ignored, it ends
// the run at the next answer.
TEST_P(Signal, IgnoredAtStartStaysIgnored) {
  const int signalNumber = GetParam();
  const std::string first = "2\r\nANN" + std::string(22, ' ') + "F55.5030\r\n";
  const std::string second = "BOB" + std::string(22, ' ') + "M72.0019\r\n";
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "ignored" : "not ignored");
    TempDir dir;
    Running program(dir, {.ignoredSignal = ignored ? signalNumber : 0});
    ASSERT_TRUE(program.send("2\nAnn\nf\n55.5\n30\n"));
    ASSERT_TRUE(dir.waitFor("store.dat", first));
    program.signal(signalNumber);
    if (ignored) {
      EXPECT_TRUE(program.send("Bob\nm\n72\n19\n"));
    }
    RunResult r = program.finish();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, ignored ? 0 : 128 + signalNumber);
    EXPECT_EQ(dir.read("store.dat"), ignored ? first + second : first);
  }
}

// One that comes while the program waits for an answer ends it then, with
// its input still open: only the writing of a line is guarded. So it is
// before the first answer too, when no line has been written yet.
TEST_P(Signal, EndsARunThatWaitsForAnAnswer) {
  const int signalNumber = GetParam();
  struct Wait {
    const char* what;
    std::string sent;
    // What store.dat holds while the program waits.
    std::string file;
  } waits[] = {
      {"at the count", "", ""},
      {"at the second record", "2\nAnn\nf\n55.5\n30\n",
       "2\r\nANN" + std::string(22, ' ') + "F55.5030\r\n"},
  };
  for (const Wait& w : waits) {
    SCOPED_TRACE(w.what);
    TempDir dir;
    Running program(dir, {});
    ASSERT_TRUE(program.send(w.sent));
    ASSERT_TRUE(dir.waitFor("store.dat", w.file));
    program.signal(signalNumber);
    EXPECT_TRUE(endsWithin(program.pid(), 10s));
    RunResult r = program.finish();
    EXPECT_EQ(r.status, 128 + signalNumber);
    EXPECT_EQ(dir.read("store.dat"), w.file);
  }
}

// A line that takes many writes: store.dat is a pipe, which takes a long
// line a pipe's buffer at a time as the reader empties it. One that
// arrives while the program waits to write the rest must wait for the line.
TEST_P(Signal, WaitsForALineOfManyWrites) {
  const int signalNumber = GetParam();
  const std::string name(4 * kMiB, 'p');
  const std::string file = "1\r\n" + storedLine(name, 'f', "1.00", 2);
  TempDir dir;
  StalledReader reader(dir);
  ASSERT_TRUE(reader.ready());
  Running program(dir, {});
  ASSERT_TRUE(program.send("1\n" + name + "\nf\n1\n2\n"));
  std::string got;
  // Part of the line is through; the program waits to write the rest.
  reader.readUntil(got, 3 + 100000);
  program.signal(signalNumber);
  reader.readUntil(got, file.size() + 1);
  reader.close();
  RunResult r = program.finish();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 128 + signalNumber);
  EXPECT_EQ(got.size(), file.size());
  EXPECT_TRUE(got == file);
}

INSTANTIATE_TEST_SUITE_P(Fault, Signal, testing::ValuesIn(deferredSignals()),
                         [](const auto& info) {
                           return signalName(info.param);
                         });

// Whether the program waits for room to write, within 20 seconds: asleep
// in its wait, not only slow to write the next line.
bool waitsForRoom(pid_t program) {
  return waitUntilIn(program, callNumber(Call::ppoll), In::asleep);
}

// Whether the program, waiting for room, takes the signal sent to it and
// waits again, within 20 seconds; false where it ends instead.
bool tookAndWaitsAgain(pid_t program, int signalNumber) {
  for (auto end = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < end;) {
    if (!isPending(program, signalNumber)) return waitsForRoom(program);
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// store.dat is a pipe whose reader has stopped reading, and the program
// waits to write. A signal ends it at once while none of the line under way
// has gone out: the pipe then holds whole lines only. Once part of a line
// is out, the first signal waits for the rest, and a second one ends the
// program, as a person presses Ctrl+C again.
TEST(Fault, SignalEndsARunWhoseReaderStopped) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    // Signals sent, one after another.
    int signals;
  } cases[] = {
      {"lines shorter than a pipe's buffer, one signal", shortRecords(10000),
       1},
      {"a line longer than a pipe's buffer, two signals",
       longRecords(2, 4 * kMiB), 2},
  };
  for (const Case& c : cases) {
    for (int signalNumber : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(c.what) + ", " + strsignal(signalNumber));
      TempDir dir;
      StalledReader reader(dir);
      ASSERT_TRUE(reader.ready());
      Running program(dir, {});
      std::thread feeder([&] { program.send(typed(c.records)); });
      ASSERT_TRUE(waitsForRoom(program.pid()));
      for (int i = 1; i <= c.signals; ++i) {
        // Every signal but the last leaves the program waiting. The next
        // comes once it has taken the one before and waits again: two
        // that come before it takes them are one.
        if (i > 1) {
          EXPECT_TRUE(tookAndWaitsAgain(program.pid(), signalNumber));
        }
        program.signal(signalNumber);
      }
      EXPECT_TRUE(endsWithin(program.pid(), 10s));
      // With the program gone, the feeder's writes fail.
      feeder.join();
      RunResult r = program.finish();
      EXPECT_EQ(r.status, 128 + signalNumber);
      const std::string got = reader.drain();
      const std::string file = stored(c.records);
      ASSERT_GT(got.size(), 3u);
      if (c.signals == 1) {
        EXPECT_TRUE(got == wholeLinesWithin(file, got.size()))
            << got.size() << " bytes, not whole lines";
      } else {
        EXPECT_TRUE(got == file.substr(0, got.size()));
        EXPECT_LT(got.size(), file.size());
      }
    }
  }
}

// A read that fails with EINTR is made again: where the system cuts a read
// of the answers short before it returns anything, the run goes on as if
// nothing had happened. On POSIX no signal of the program's does it (one
// during a read ends the run), so strace makes the first read fail.
TEST(Fault, ReadThatFailsWithEINTRIsMadeAgain) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir inputs, dir;
  const std::string answers = inputs.file("answers");
  inputs.write("answers", "1\nAnn\nf\n55.5\n30\n");
  RunResult r =
      runProgram(dir, {.inputPath = answers,
                       .launcher = traced(dir.file("../trace"), "read",
                                          "read:error=EINTR:when=1", answers)});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.read("store.dat"),
            "1\r\n" + storedLine("ANN", 'F', "55.50", 30));
  EXPECT_EQ(tracedCalls(dir.file("../trace")).front(), "read(0,");
}

// A look at the open store.dat that fails (EIO, as a file system can fail
// it) tells nothing of whether it is a standard stream, nor whether its
// name still leads to it: the run goes on as if it were not the one and
// were the other, and syncs it. (A look by its name that fails is
// Program.ANameThatCannotBeCheckedIsNotTakenAsRemoved.) strace makes one
// look fail, found by its place among the looks at store.dat of a run that
// fails none: the open's look at it beside standard input's comes second,
// and the look at the open file after the one by its name, before the last
// sync, comes last. strace knows the file by both its names, the one the
// program gives and the one its descriptor has, only where it is there
// when strace starts: each run finds an earlier store.dat.
TEST(Fault, LookAtStoreDatThatFailsLeavesTheRunAsItWas) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string input = "1\nAnn\nf\n55.5\n30\n";
  const std::string file = "1\r\n" + storedLine("ANN", 'F', "55.50", 30);
  const std::string looks = "%stat,%fstat";
  TempDir probe;
  probe.write("store.dat", "earlier");
  const std::string probeTrace = probe.file("../trace");
  runProgram(probe, {.input = input,
                     .launcher = traced(probeTrace, looks, "", "store.dat")});
  const std::size_t count = tracedCalls(probeTrace).size();
  ASSERT_GE(count, 4u);
  struct Case {
    const char* what;
    std::size_t call;
  } cases[] = {
      {"the look at the open file beside standard input's", 2},
      {"the look at the open file, beside the look by its name", count},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("store.dat", "earlier");
    const std::string trace = dir.file("../trace");
    RunResult r = runProgram(
        dir,
        {.input = input,
         .launcher = traced(trace, looks,
                            looks + ":error=EIO:when=" + std::to_string(c.call),
                            "store.dat")});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("store.dat"), file);
    // The look that failed was made.
    std::ifstream traceFile(trace);
    const std::string traceText(std::istreambuf_iterator<char>(traceFile), {});
    EXPECT_NE(traceText.find("= -1 EIO ("), std::string::npos) << traceText;
  }
}

// Under strace, which can slow down the calls that the program makes
// while it is signalled. strace -f runs the program as its child: -1 where
// it has none, as once the program has ended.
pid_t launchedBy(pid_t launcher) {
  const std::string pid = std::to_string(launcher);
  std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

// What a test that found no traced program says.
constexpr char kNoTracedProgram[] =
    "the traced program has ended already: strace has no child";

// The program that strace runs for `program`, as launchedBy() finds it,
// while `feeder` sends it answers. Where strace has none, the program has
// ended and the feeder's writes fail: the feeder is joined here, so that
// the test can fail at once.
pid_t tracedProgram(const Running& program, std::thread& feeder) {
  const pid_t studrec = launchedBy(program.pid());
  if (studrec <= 0) feeder.join();
  return studrec;
}

// Whether the process is held at the start of a write of `size` bytes to
// the file named `path`.
bool heldAtWrite(pid_t pid, const std::string& path, std::uint64_t size) {
  const CallState state = callStateOf(pid);
  if (state.state != 't' || state.number != callNumber(Call::write) ||
      state.arguments.size() < 3 || state.arguments[2] != size) {
    return false;
  }
  std::error_code unread;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" +
                                           std::to_string(state.arguments[0]),
                                       unread) == path;
}

// A signal that comes as a line's write to a terminal starts cuts the write
// short before it has written anything: the write fails with EINTR, and
// the handler returns, the line being under way. The line is written again,
// whole, and then the signal ends the run. store.dat is a terminal that
// passes bytes as they are; strace holds each of its writes at the start
// for a second, and the signal comes while the first (the count line) is
// held. On a loaded machine the test may look too late, once the second
// has passed: that run proves nothing and is made again.
TEST(Fault, SignalAsALineGoesToATerminalWaitsForIt) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  bool sentWhileHeld = false;
  for (int attempt = 0; attempt < 5 && !sentWhileHeld; ++attempt) {
    OwnTerminal terminal;
    ASSERT_FALSE(terminal.name().empty());
    TempDir dir;
    const std::string store = dir.file("store.dat");
    ASSERT_EQ(symlink(terminal.name().c_str(), store.c_str()), 0);
    Running program(dir,
                    {.launcher = traced(dir.file("../trace"), "write",
                                        "write:delay_enter=1000000", store)});
    ASSERT_TRUE(program.send("1\nAnn\nf\n55.5\n30\n"));
    // Looked up at each look: strace starts a child of a moment to try
    // the system out before it starts the program.
    pid_t studrec = -1;
    bool held = false;
    for (auto end = std::chrono::steady_clock::now() + 20s;
         !held && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(1ms)) {
      studrec = launchedBy(program.pid());
      held = studrec > 0 && heldAtWrite(studrec, terminal.name(), 3);
    }
    ASSERT_GT(studrec, 0) << kNoTracedProgram;
    ASSERT_TRUE(held) << "the count line's write was never seen held";
    EXPECT_TRUE(sendSignalBelow(program.pid(), studrec, SIGTERM));
    sentWhileHeld = heldAtWrite(studrec, terminal.name(), 3);
    RunResult r = program.finish();
    if (!sentWhileHeld) continue;
    EXPECT_EQ(r.status, 128 + SIGTERM);
    EXPECT_EQ(terminal.written(), "1\r\n");
  }
  EXPECT_TRUE(sentWhileHeld) << "the signal never came while the write was "
                                "held";
}

// The first signal is the one that ends the run, also where a second one
// comes while the first one's handler runs, as 32 and 33 can, which the C
// library cannot hold back there: SIGTERM, then SIGINT or 32 while the
// handler's own call is held, ends the run by SIGTERM.
TEST(Fault, SignalWhileTheHandlerRunsWaitsForIt) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  // The rt_sigaction calls of a run before it waits: counted on one that
  // ends at its first read.
  TempDir before;
  const std::string trace = before.file("../trace");
  runProgram(before, {.launcher = traced(trace, "rt_sigaction")});
  const std::size_t atStart = tracedCalls(trace).size();
  ASSERT_GT(atStart, 0u);
  for (int second : {SIGINT, 32}) {
    SCOPED_TRACE(second);
    TempDir dir;
    Running program(
        dir, {.launcher = traced(dir.file("../trace"), "rt_sigaction",
                                 "rt_sigaction:delay_enter=1000000:when=" +
                                     std::to_string(atStart + 1) + "+")});
    const pid_t studrec = program.waitUntilReading();
    ASSERT_GT(studrec, 0);
    ASSERT_TRUE(sendSignalBelow(program.pid(), studrec, SIGTERM));
    // No emulator runs this test, so the call has this machine's number.
    ASSERT_TRUE(waitUntilIn(studrec, SYS_rt_sigaction, In::held));
    EXPECT_TRUE(sendSignalBelow(program.pid(), studrec, second));
    RunResult r = program.finish();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 128 + SIGTERM);
  }
}

// The signals blocked, as a mask with bit n - 1 for signal n.
std::uint64_t blockedIn(pid_t pid) {
  const std::string mask = statusOf(pid, "SigBlk:");
  return mask.empty() ? 0 : std::stoull(mask, nullptr, 16);
}

std::uint64_t maskOf(const std::vector<int>& signals) {
  std::uint64_t mask = 0;
  for (int number : signals) mask |= std::uint64_t{1} << (number - 1);
  return mask;
}

// While a line waits for room, the deferred signals are held back but for
// inside ppoll, which lets them through while it waits: so that one cannot
// slip in between the look at what arrived and the wait. The signals that
// the parent blocked stay blocked all the while. strace holds each ppoll
// for a while at its entry, where the program's own mask shows; then the
// program sleeps in it, with the mask it gave ppoll.
TEST(Fault, SignalMaskWhileALineWaitsForRoom) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  StalledReader reader(dir);
  ASSERT_TRUE(reader.ready());
  Running program(dir, {.launcher = traced(dir.file("../trace"), "ppoll",
                                           "ppoll:delay_enter=2000000"),
                        .blockedSignal = SIGWINCH});
  std::thread feeder([&] { program.send(typed(shortRecords(10000))); });
  reader.waitUntilFull();
  const pid_t studrec = tracedProgram(program, feeder);
  ASSERT_GT(studrec, 0) << kNoTracedProgram;
  const std::uint64_t given = maskOf({SIGWINCH});
  const std::uint64_t heldBack = given | maskOf(deferredSignals());
  const long ppoll = callNumber(Call::ppoll);
  // A test that first looks once the program sleeps in the wait has
  // missed its entry: the reader then makes room for a page, and the
  // program writes until the next wait.
  std::optional<std::uint64_t> atEntry;
  for (int attempt = 0; attempt < 10 && !atEntry; ++attempt) {
    CallState state;
    for (auto end = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(1ms)) {
      state = callStateOf(studrec);
      if (state.number == ppoll && (state.state == 't' || state.state == 'S')) {
        break;
      }
    }
    if (state.state == 't') {
      const std::uint64_t mask = blockedIn(studrec);
      if (isIn(studrec, ppoll, In::held)) atEntry = mask;
    } else {
      std::string room;
      reader.readUntil(room, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    }
  }
  ASSERT_TRUE(atEntry) << "the program was never seen held at its wait";
  EXPECT_EQ(*atEntry, heldBack);
  ASSERT_TRUE(waitUntilIn(studrec, ppoll, In::asleep));
  EXPECT_EQ(blockedIn(studrec), given);
  EXPECT_TRUE(sendSignalBelow(program.pid(), studrec, SIGTERM));
  EXPECT_TRUE(endsWithin(program.pid(), 10s));
  feeder.join();
  EXPECT_EQ(program.finish().status, 128 + SIGTERM);
}

// A signal that ends a wait for room ends the run, also where ppoll comes
// back late, after the reader has made room meanwhile: the line that waited
// is not written.
TEST(Fault, SignalEndsAWaitForRoomThatReturnsLate) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::vector<Record> records = shortRecords(10000);
  TempDir dir;
  StalledReader reader(dir);
  ASSERT_TRUE(reader.ready());
  Running program(dir, {.launcher = traced(dir.file("../trace"), "ppoll",
                                           "ppoll:delay_exit=1000000")});
  std::thread feeder([&] { program.send(typed(records)); });
  reader.waitUntilFull();
  const pid_t studrec = tracedProgram(program, feeder);
  ASSERT_GT(studrec, 0) << kNoTracedProgram;
  ASSERT_TRUE(waitsForRoom(studrec));
  const std::size_t full = reader.unread();
  EXPECT_TRUE(sendSignalBelow(program.pid(), studrec, SIGTERM));
  // Room is made once ppoll has been interrupted and is held on its way
  // back; room that came first would let the line go.
  ASSERT_TRUE(waitUntilIn(studrec, callNumber(Call::ppoll), In::held));
  std::string got = reader.drain();
  EXPECT_TRUE(endsWithin(program.pid(), 10s));
  feeder.join();
  RunResult r = program.finish();
  got += reader.drain();
  EXPECT_EQ(r.status, 128 + SIGTERM);
  EXPECT_EQ(got.size(), full);
  EXPECT_TRUE(got == wholeLinesWithin(stored(records), got.size()))
      << got.size() << " bytes, not whole lines";
}

// A wait for room that fails (ppoll without memory for its tables) is not
// made again: the next write tells whether there is room. strace fails
// every ppoll; the reader, stalled until the pipe is full, then reads on,
// and every line arrives.
TEST(Fault, WaitForRoomThatFailsLetsTheNextWriteTell) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::vector<Record> records = shortRecords(3000);
  TempDir dir;
  StalledReader reader(dir);
  ASSERT_TRUE(reader.ready());
  Running program(dir, {.launcher = traced(dir.file("../trace"), "ppoll",
                                           "ppoll:error=ENOMEM")});
  std::thread feeder([&] { program.send(typed(records)); });
  reader.waitUntilFull();
  const std::string got = reader.readToEnd();
  feeder.join();
  RunResult r = program.finish();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(got == stored(records)) << got.size() << " bytes";
  EXPECT_FALSE(tracedCalls(dir.file("../trace")).empty());
}

// A message on standard error is written whole, whatever standard error
// is: a non-blocking pipe that is full is waited for, as the prompts wait
// for room. Here the pipe is full before the message: shared with
// standard output, whose prompts fill all of it but 31 bytes (1,637
// records, the last with an age that is not a number); or standard error's
// alone, filled by the test. Its reader reads only once the program waits.
TEST(Fault, MessageWaitsForAFullNonBlockingStandardError) {
  std::string records;
  for (int i = 1; i < 1637; ++i) records += "a\nf\n1\n2\n";
  struct Case {
    const char* what;
    // Which descriptors share the pipe.
    std::string streams;
    std::string input;
    std::string message;
  } cases[] = {
      {"standard output and error on one pipe", "12",
       "1637\n" + records + "a\nf\n1\nx\n",
       "studrec: record 1637: cannot read the age: not a number: \"x\"\n"},
      {"standard error alone, a record that fails", "2", "1\na\nf\nheavy\n",
       "studrec: record 1: cannot read the weight: not a number: "
       "\"heavy\"\n"},
      {"standard error alone, a count that fails", "2", "x\n",
       "studrec: cannot read the number of records: not a number: \"x\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, pipeDir;
    StalledReader reader(pipeDir);
    ASSERT_TRUE(reader.ready());
    // The reader's named pipe, which the program knows as standard error.
    const std::string pipe = pipeDir.file("store.dat");
    const bool shared = c.streams == "12";
    const std::string::size_type filled = shared ? 0 : fillPipe(pipe);
    pipeDir.write("input", c.input);
    Running program(dir, {.inputPath = pipeDir.file("input"),
                          .launcher = onNonBlockingPipe(pipe, c.streams)});
    // What fills the pipe before the message.
    const std::string before =
        shared ? prompts(1637) : std::string(filled, '.');
    if (shared) {
      // All the prompts, however long a loaded machine pauses between
      // two of their writes.
      reader.waitUntilMoreThan(before.size() - 1);
      EXPECT_EQ(reader.unread(), before.size());
    } else {
      ASSERT_GT(filled, 0u);
    }
    // Its input read, the program can only be waiting for room.
    EXPECT_FALSE(endsWithin(program.pid(), 300ms));
    const std::string got = reader.readToEnd();
    RunResult r = program.finish();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(got.starts_with(before));
    EXPECT_EQ(errorLines(got.substr(std::min(got.size(), before.size()))),
              c.message);
  }
}

// A message that waits for room on a full standard error is ended by a
// signal, as any other wait is: the program ends by it.
TEST(Fault, SignalEndsAMessageThatWaitsForRoom) {
  TempDir dir, pipeDir;
  StalledReader reader(pipeDir);
  ASSERT_TRUE(reader.ready());
  const std::string pipe = pipeDir.file("store.dat");
  ASSERT_GT(fillPipe(pipe), 0u);
  pipeDir.write("input", "x\n");
  Running program(dir, {.inputPath = pipeDir.file("input"),
                        .launcher = onNonBlockingPipe(pipe, "2")});
  EXPECT_FALSE(endsWithin(program.pid(), 300ms));
  program.signal(SIGTERM);
  EXPECT_TRUE(endsWithin(program.pid(), 10s));
  EXPECT_EQ(program.finish().status, 128 + SIGTERM);
}

// A message that cannot arrive, on a standard error that is closed or whose
// reader has gone, is lost, and nothing else changes: the records written
// stay, and the status is the failure's.
TEST(Fault, MessageThatCannotArriveChangesNothing) {
  const std::string input = "2\na\nf\n1\n2\nb\nm\nheavy\n";
  const std::string file = "2\r\n" + storedLine("A", 'F', "1.00", 2);
  const std::string out = prompts(1) + "\r\nEnter name sex enter weight ";
  {
    SCOPED_TRACE("standard error closed");
    TempDir dir;
    RunResult r = runProgram(dir, {.input = input, .errClosed = true});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(dir.read("store.dat"), file);
  }
  {
    SCOPED_TRACE("standard error's reader gone");
    TempDir dir;
    RunResult r =
        runProgram(dir, {.input = input, .launcher = onBrokenPipe("2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, out);
    EXPECT_EQ(dir.read("store.dat"), file);
  }
}

// A standard error that takes part of the message is handed the rest; one
// that takes nothing and names no error loses the message as a closed one
// does. Either way the run ends as it would have. strace makes the first
// write to it, a file here, return 9 as if "studrec: " had gone out, which
// it has not; or every write return 0.
TEST(Fault, MessageToAStandardErrorThatTakesPartOrNothing) {
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed";
  const std::string input = "2\na\nf\n1\n2\nb\nm\nheavy\n";
  struct Case {
    const char* what;
    std::string inject;
    std::string err;
  } cases[] = {
      {"the first write takes 9 bytes", "write:retval=9:when=1",
       "record 2: cannot read the weight: not a number: \"heavy\"\n"},
      {"every write takes nothing", "write:retval=0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult r = runProgram(dir, {.input = input,
                                   .launcher = traced(dir.file("../trace"),
                                                      "write", c.inject, "err"),
                                   .errFile = "err"});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, prompts(1) + "\r\nEnter name sex enter weight ");
    EXPECT_EQ(dir.read("store.dat"), "2\r\n" + storedLine("A", 'F', "1.00", 2));
    EXPECT_EQ(dir.read("err"), c.err);
  }
}

// A slow reader of standard output and error on one non-blocking pipe,
// which takes 4 KiB every 50 ms, gets every prompt and the whole message:
// the message comes when the prompts have filled the pipe but for 31
// bytes, before the first read.
TEST(Fault, MessageReachesASlowReaderOfANonBlockingPipe) {
  std::string input = "1637\n";
  for (int i = 1; i < 1637; ++i) input += "a\nf\n1\n2\n";
  input += "a\nf\n1\nx\n";
  TempDir dir, pipeDir;
  StalledReader reader(pipeDir);
  ASSERT_TRUE(reader.ready());
  pipeDir.write("input", input);
  Running program(
      dir, {.inputPath = pipeDir.file("input"),
            .launcher = onNonBlockingPipe(pipeDir.file("store.dat"), "12")});
  std::string got;
  for (std::size_t before = std::string::npos; got.size() != before;) {
    before = got.size();
    std::this_thread::sleep_for(50ms);
    reader.readUntil(got, got.size() + 4096);
  }
  RunResult r = program.finish();
  EXPECT_EQ(r.status, 1);
  const std::string before = prompts(1637);
  EXPECT_TRUE(got.starts_with(before));
  EXPECT_EQ(errorLines(got.substr(std::min(got.size(), before.size()))),
            "studrec: record 1637: cannot read the age: not a number: "
            "\"x\"\n");
}

}  // namespace
