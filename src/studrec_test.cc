#include "studrec.h"

#include <cfloat>
#include <cmath>
#include <string_view>
#include <vector>

#include "console.h"
#include "gtest/gtest.h"
#include "test_dialogue.h"
#include "test_streams.h"
#include "text_input.h"
#include "text_output.h"

namespace {

Studrec record(std::string name, char sex, float weight, std::int32_t age) {
  Studrec r;
  r.name = std::move(name);
  r.sex = sex;
  r.weight = weight;
  r.age = age;
  return r;
}

TEST(RecordLine, LaysOutTheFields) {
  struct Case {
    Studrec record;
    std::string line;
  } cases[] = {
      {record("ANN LEE", 'F', 55.5f, 30), "ANN LEE                  F55.5030"},
      {record("A", 'M', 5.5f, 7), "A                        M5.50 7 "},
      {record("", 'F', 0.0f, 0), "                         F0.00 0 "},
      {Studrec(), "                          -1.000 "},
      {record("B", 'M', -0.0f, -5), "B                        M-0.00-5"},
      {record("C", 'F', 123.45f, 101), "C                        F123.45101"},
      {record(std::string(30, 'N'), 'M', 1.0f, 1),
       std::string(30, 'N') + "M1.00 1 "},
      {record(std::string(25, 'N'), 'M', 1.0f, 1),
       std::string(25, 'N') + "M1.00 1 "},
      {record("D", 'F', INFINITY, 1), "D                        F+INF 1 "},
      {record("E", 'F', -INFINITY, -2147483647 - 1),
       "E                        F-INF -2147483648"},
      {record(std::string("N\0L", 3), 'F', 1.0f, 10),
       std::string("N\0L", 3) + std::string(22, ' ') + "F1.00 10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordLine(c.record), c.line);
  }
}

TEST(RecordLine, IsThirtyThreeCharactersWhileFieldsFit) {
  for (float weight : {-9.99f, 99.99f, 0.0f}) {
    for (int age : {-9, 0, 99}) {
      EXPECT_EQ(recordLine(record("Q", 'M', weight, age)).size(), 33u);
    }
  }
}

TEST(UpperCase, OnlyLettersAToZUpToTheFirstZeroByte) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Ann Lee", "ANN LEE"},
      {"az{`@[AZ", "AZ{`@[AZ"},
      {"\xe9t\xe9", "\xe9T\xe9"},
      {std::string("ab\0cd", 5), std::string("AB\0cd", 5)},
      {"", ""},
  };
  for (Case& c : cases) {
    upperCase(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

// Every byte value at every place of a name longer than two words, with a
// zero byte before, at and after it: only a to z up to the first zero.
TEST(UpperCase, EveryByteEverywhere) {
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < 19; ++at) {
      for (std::size_t zero : {std::size_t{3}, at, std::size_t{19}}) {
        std::string name(19, 'q');
        name[at] = static_cast<char>(byte);
        if (zero < name.size()) name[zero] = '\0';
        std::string want = name;
        for (std::size_t i = 0; i < want.size() && want[i] != '\0'; ++i) {
          if (want[i] >= 'a' && want[i] <= 'z') want[i] -= 'a' - 'A';
        }
        upperCase(name);
        EXPECT_EQ(name, want) << byte << " at " << at << ", zero at " << zero;
      }
    }
  }
}

TEST(WriteRecord, WritesTheLineAndItsEndInOneWrite) {
  PacketPipe pipe;
  TextOutput out(pipe.writeEnd());
  record("ANN LEE", 'F', 55.5f, 30).writeRecord(out);
  EXPECT_EQ(pipe.writes(),
            std::vector<std::string>{"ANN LEE                  F55.5030\r\n"});
}

// A line that fits the buffer is laid out in place, a longer one goes out
// from its pieces: both must give recordLine() in one write, across the
// widths where a field starts to push the next one and across the name
// lengths where the line stops fitting.
TEST(WriteRecord, LaysOutInPlaceTheLineOfItsPieces) {
  const std::string_view names[] = {"", "A", std::string_view("N\0L", 3)};
  const std::size_t nameSizes[] = {0,   1,   24,  25,  26,  440, 450, 455,
                                   456, 460, 470, 480, 508, 509, 510, 600};
  const float weights[] = {0.0f,     -0.0f,     5.5f,    9.99f, -9.99f,
                           99.99f,   -99.99f,   123.45f, 1e19f, -FLT_MAX,
                           INFINITY, -INFINITY, NAN};
  const std::int32_t ages[] = {0, 7, 9, 10, -9, -10, 100, -2147483647 - 1};
  std::vector<Studrec> records;
  for (std::string_view name : names)
    records.push_back(record(std::string(name), 'F', 1.0f, 1));
  for (std::size_t size : nameSizes) {
    for (float weight : weights) {
      for (std::int32_t age : ages) {
        records.push_back(record(std::string(size, 'N'), 'M', weight, age));
      }
    }
  }
  for (const Studrec& r : records) {
    SCOPED_TRACE(recordLine(r).substr(r.name.size()));
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    r.writeRecord(out);
    EXPECT_EQ(pipe.writes(), std::vector<std::string>{recordLine(r) + "\r\n"})
        << r.name.size();
  }
}

// What reading records from `reads` left: the fields, how each read ended,
// and the prompts. The name's storage holds `room` bytes without growing.
std::string readRecords(const std::vector<std::string>& reads,
                        std::size_t room = 8) {
  ScriptedDialogue d(reads);
  std::string result;
  Studrec r;
  r.name.reserve(room);
  for (int i = 0; i < 3; ++i) {
    bool ok = r.readFromConsole(d.console);
    result += recordLine(r) + (ok ? " ok\n" : " " + d.console.failure() + "\n");
  }
  for (const std::string& write : d.prompts()) result += write;
  return result;
}

// Answers that lie in the buffer are read where they lie; read a byte at a
// time, the same answers take the general readers. Both must give the same
// records, failures and prompts.
TEST(ReadFromConsole, ReadsBufferedAnswersAsOneByOne) {
  const std::string inputs[] = {
      "ann\nm\n70\n20\nbob\nf\n55.5\n30\n",
      "ann\nx\nf\n70\n20\n",
      "ann\nfemale\n70\n20\n",
      "ann\nm\n5e1\n20\n",
      "ann\nm\n 7\n 21 years\nm\n1\n2\n",
      "ann\nm\n70\n- 5\n",
      "ann\nm\n70\n20",
      "ann\nm\n70\nold\n",
      std::string("a\0b\nm\n70\n20\n", 12),
      "a much longer name than before\nm\n70\n20\n",
      "\nm\n70\n20\n\nF\n-0.5\n-7\n",
      "ann\nm\n12345678\n1234567890\n",
      // The character dropped after each answer is one the next could take.
      "ann\nm7\n70-5\nbob\nf\n1\n2\n",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    std::vector<std::string> bytes;
    for (char c : input) bytes.emplace_back(1, c);
    EXPECT_EQ(readRecords({input}), readRecords(bytes));
  }
}

struct CopyCase {
  std::string input;
  std::string line;                        // empty: left to the answer readers
  std::string after = "bob\nm\n70\n20\n";  // what the input holds next
};

// The common record is copied in one pass; any other is left as it was
// read, with no prompt written, for the answer readers.
TEST(CopyBufferedRecord, CopiesTheCommonRecordAndLeavesTheRest) {
  const std::string blanks(25, ' ');
  const CopyCase cases[] = {
      {"ann lee\nf\n65.5\n20\n", "ANN LEE" + blanks.substr(7) + "F65.5020"},
      {"ann\nM\n0\n7\n", "ANN" + blanks.substr(3) + "M0.00 7 "},
      // The character after each answer is dropped, whatever it is.
      {"Zoe\nm-999.99x99 ", "ZOE" + blanks.substr(3) + "M999.9999"},
      {"\nF\n65.\n0\n", blanks + "F65.000 "},
      {"abcdefg\nf\n1\n2\n", "ABCDEFG" + blanks.substr(7) + "F1.00 2 "},
      {"abcdefgh\nf\n1\n2\n", "ABCDEFGH" + blanks.substr(8) + "F1.00 2 "},
      {std::string(25, 'n') + "\nf\n1\n2\n", std::string(25, 'N') + "F1.00 2 "},
      {std::string(255, 'n') + "\nf\n1\n2\n",
       std::string(255, 'N') + "F1.00 2 "},
      {std::string(256, 'n') + "\nf\n1\n2\n", ""},
      {std::string("a\0b\nf\n1\n2\n", 10), ""},
      {"a\002b\nf\n1\n2\n", ""},
      {"a\bb\nf\n1\n2\n", ""},
      {"ann\nx\n1\n2\n", ""},
      // Answers that the quick reads take but whose texts are not the
      // typed digits: read, then written.
      {"ann\nf\n065.5\n007\n", "ANN" + blanks.substr(3) + "F65.507 "},
      {"ann\nf\n1000\n100\n", "ANN" + blanks.substr(3) + "F1000.00100"},
      {"ann\nf\n-5\n-5\n", "ANN" + blanks.substr(3) + "F-5.00-5"},
      {"ann\nf\n 0.125\n +2\n", "ANN" + blanks.substr(3) + "F0.12 2 "},
      // And answers that they leave to the general readers.
      {"ann\nf\n6e1\n2\n", ""},
      {"ann\nf\n12345678\n2\n", ""},
      {"ann\nf\n1\n1234567890\n", ""},
      {"ann\nf\n1\n- 2\n", ""},
      {"ann\nf\n65.5\n20", "", ""},
      {"abcdef\nf", "", ""},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.input);
    ScriptedDialogue d({c.input + c.after});
    d.in.peek();
    char* end = copyBufferedRecord(d.console, d.file);
    ASSERT_EQ(end != nullptr, !c.line.empty());
    if (end == nullptr) {
      EXPECT_EQ(d.in.held(), c.input + c.after);
      continue;
    }
    d.file.endLine(end);
    EXPECT_EQ(d.in.held(), c.after);
    EXPECT_EQ(d.fileWrites(), std::vector<std::string>{c.line + "\r\n"});
    EXPECT_EQ(d.prompts(), std::vector<std::string>{
                               "\r\nEnter name sex enter weight enter age "});
  }
}

// The line copied for `input`, all of it in one read, with the rest of a
// record after it; "none" where the record is left to the answer readers.
std::string copiedLine(const std::string& input) {
  ScriptedDialogue d({input + "bob\nm\n70\n20\n"});
  d.in.peek();
  char* end = copyBufferedRecord(d.console, d.file);
  if (end == nullptr) return "none";
  d.file.endLine(end);
  std::vector<std::string> writes = d.fileWrites();
  return writes.size() == 1 ? writes[0] : "not one write";
}

// The names that test the search and upper-casing eight bytes at a time,
// against the name upper-cased a byte at a time; one with a byte 0, 2 or 8
// is left to the readers.
TEST(CopyBufferedRecord, UpperCasesNamesAsUpperCaseDoes) {
  for (const std::string& name : namesAcrossWords()) {
    std::string expected = "none";
    if (name.find_first_of(std::string("\0\x02\b", 3)) == std::string::npos) {
      expected = name;
      upperCase(expected);
      expected.resize(std::max<std::size_t>(name.size(), 25), ' ');
      expected += "M70.0020\r\n";
    }
    ASSERT_EQ(copiedLine(name + "\nm\n70\n20\n"), expected)
        << testing::PrintToString(name);
  }
}

TEST(ReadFromConsole, KeepsFieldsThatNoAnswerReplaced) {
  ScriptedDialogue d({"ann\nm\n70\n20\nbob\nf\nheavy\n"});
  Studrec r;
  ASSERT_TRUE(r.readFromConsole(d.console));
  EXPECT_EQ(recordLine(r), "ANN                      M70.0020");
  EXPECT_FALSE(r.readFromConsole(d.console));
  EXPECT_EQ(d.console.failure(), "cannot read the weight: not a number");
  EXPECT_EQ(r.name, "BOB");
  EXPECT_EQ(r.weight, 70.0f);
  EXPECT_EQ(r.age, 20);
}

}  // namespace
