// The built program when the machine fails it: memory that runs out, a disk
// that fills, a run killed or interrupted part-way, a name line of a
// gigabyte. Each fault is made for real, in a child process, and every run is
// bounded by a timeout.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "run_program.h"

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

const std::string kCountPrompt = "No of records to create: ";
const std::string kRecordPrompts = "\r\nEnter name sex enter weight enter age ";

std::string prompts(int records) {
  std::string out = kCountPrompt;
  for (int i = 0; i < records; ++i) out += kRecordPrompts;
  return out;
}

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
  std::string line() const {
    std::string line = upper(name);
    line.resize(std::max<std::size_t>(line.size(), 25), ' ');
    line += static_cast<char>(sex & ~0x20);
    line += weightText;
    line.resize(line.size() + 5 - std::min<std::size_t>(weightText.size(), 5),
                ' ');
    std::string age = std::to_string(this->age);
    line += age.size() < 2 ? age + " " : age;
    return line + "\r\n";
  }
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
// program stays within an address-space limit of 3 GiB and a resident peak
// of a little over twice the name.
TEST(Fault, HugeNameLineIsStoredWithinBoundedMemory) {
  const unsigned long long size = STUDREC_SANITIZED ? 64 * kMiB : kGiB;
  // A period that divides the chunk, so every chunk reads the same.
  std::string chunk;
  while (chunk.size() < kMiB) chunk += "abcdefghijklmnop";
  TempDir dir;
  Running run(dir, {.memoryLimit = STUDREC_SANITIZED ? 0 : 3 * kGiB});
  ASSERT_TRUE(run.send("1\n"));
  for (unsigned long long sent = 0; sent < size; sent += chunk.size()) {
    ASSERT_TRUE(run.send(chunk, 120s)) << "the program stopped at " << sent;
  }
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
              2 * size + 256 * kMiB);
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

// A disk that fills. The file-size limit makes the kernel refuse the write
// that would pass it, as a full disk does: what fits is written, then EFBIG.

TEST(Fault, DiskFillsPartWay) {
  const Record records[] = {{"Ann", 'f', "55.5", "55.50", 30},
                            {"Bob", 'm', "72", "72.00", 19},
                            {"Cy", 'M', "-0.004", "-0.00", 101}};
  std::string input = "3\n", file = "3\r\n";
  for (const Record& rec : records) {
    input += rec.input();
    file += rec.line();
  }
  const std::size_t line = records[0].line().size();
  struct Case {
    const char* what;
    std::size_t limit;
    // The records whose prompts went by before the write failed.
    int prompted;
  } cases[] = {
      {"in the count line", 1, 0},
      {"right after the count line", 3, 1},
      {"right after the first record", 3 + line, 2},
      {"in the middle of the second record", 3 + line + line / 2, 2},
      {"right before the last line end", file.size() - 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult r = runProgram(dir, {.input = input, .fileSizeLimit = c.limit});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.err, "studrec: cannot write store.dat: File too large\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dir.read("store.dat"), file.substr(0, c.limit));
    EXPECT_EQ(r.out, prompts(c.prompted));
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
      stop = true;
      feeder.join();
      RunResult r = program.finish();
      EXPECT_FALSE(r.timedOut);
      EXPECT_EQ(r.status, 128 + signalNumber);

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

}  // namespace
