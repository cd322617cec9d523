#include "studrec.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "console.h"
#include "gtest/gtest.h"
#include "support/dialogue.h"
#include "support/stored_line.h"
#include "support/streams.h"
#include "support/texts.h"
#include "text_input.h"
#include "text_output.h"

namespace {

TEST(WriteRecord, WritesTheLineAndItsEndInOneWrite) {
  PacketPipe pipe;
  TextOutput out(pipe.writeEnd());
  makeRecord("ANN LEE", 'F', 55.5f, 30).writeRecord(out);
  EXPECT_EQ(pipe.writes(),
            std::vector<std::string>{"ANN LEE                  F55.5030\r\n"});
}

// A line that fits the buffer is laid out in place, a longer one goes out
// from its pieces: both must give the record's line in one write, across
// the widths where a field starts to push the next one and across the name
// lengths where the line stops fitting.
TEST(WriteRecord, LaysOutInPlaceTheLineOfItsPieces) {
  struct Record {
    Studrec record;
    std::string weightText;
  };
  const std::string_view names[] = {"", "A", std::string_view("N\0L", 3)};
  const std::size_t nameSizes[] = {0,   1,   24,  25,  26,  440, 450, 455,
                                   456, 460, 470, 480, 508, 509, 510, 600};
  const struct {
    float value;
    const char* text;
  } weights[] = {{0.0f, "0.00"},
                 {-0.0f, "-0.00"},
                 {5.5f, "5.50"},
                 {9.99f, "9.99"},
                 {-9.99f, "-9.99"},
                 {99.99f, "99.99"},
                 {-99.99f, "-99.99"},
                 {123.45f, "123.45"},
                 {1e19f, "9999999980506447872.00"},
                 {-FLT_MAX, "-340282346638528859810000000000000000000.00"},
                 {INFINITY, "+INF"},
                 {-INFINITY, "-INF"},
                 {NAN, "+NAN"}};
  const std::int32_t ages[] = {0, 7, 9, 10, -9, -10, 100, -2147483647 - 1};
  std::vector<Record> records;
  for (std::string_view name : names) {
    records.push_back({makeRecord(std::string(name), 'F', 1.0f, 1), "1.00"});
  }
  for (std::size_t size : nameSizes) {
    for (const auto& weight : weights) {
      for (std::int32_t age : ages) {
        records.push_back(
            {makeRecord(std::string(size, 'N'), 'M', weight.value, age),
             weight.text});
      }
    }
  }
  for (const Record& r : records) {
    const Studrec& s = r.record;
    const std::string line = storedLine(s.name, s.sex, r.weightText, s.age);
    SCOPED_TRACE(line.substr(s.name.size()));
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    s.writeRecord(out);
    EXPECT_EQ(pipe.writes(), std::vector<std::string>{line}) << s.name.size();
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
    char weight[32];
    std::snprintf(weight, sizeof weight, "%a", static_cast<double>(r.weight));
    result += r.name + "|" + r.sex + "|" + weight + "|" +
              std::to_string(r.age) +
              (ok ? " ok\n" : " " + d.console.failure() + "\n");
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

// What one record's answers, all in one read, become: its line in one
// write, the four prompts (the first pushed out by the read), and what the
// input holds after it.
struct Written {
  std::vector<std::string> fileWrites;
  std::vector<std::string> prompts;
  std::string rest;
};

Written readAndWrite(const std::string& input) {
  ScriptedDialogue d({input});
  Studrec r;
  EXPECT_TRUE(r.readFromConsole(d.console)) << d.console.failure();
  r.writeRecord(d.file);
  std::string rest;
  for (int c = d.in.get(); c != TextInput::kEnd; c = d.in.get()) {
    rest += static_cast<char>(c);
  }
  return {d.fileWrites(), d.prompts(), rest};
}

TEST(ReadFromConsole, AnswersBecomeTheRecordsLine) {
  const struct {
    std::string input;
    std::string line;  // with its line end
  } cases[] = {
      {"ann lee\nf\n65.5\n20\n", storedLine("ann lee", 'f', "65.50", 20)},
      {"ann\nM\n0\n7\n", storedLine("ann", 'M', "0.00", 7)},
      // The character after each answer is dropped, whatever it is.
      {"Zoe\nm-999.99x99 ", storedLine("Zoe", 'm', "999.99", 99)},
      {"\nF\n65.\n0\n", storedLine("", 'F', "65.00", 0)},
      {std::string(25, 'n') + "\nf\n1\n2\n",
       storedLine(std::string(25, 'n'), 'f', "1.00", 2)},
      {std::string(300, 'n') + "\nf\n1\n2\n",
       storedLine(std::string(300, 'n'), 'f', "1.00", 2)},
      {std::string("a\0b\nf\n1\n2\n", 10),
       storedLine(std::string("a\0b", 3), 'f', "1.00", 2)},
      {"a\002b\nf\n1\n2\n", storedLine("a\002b", 'f', "1.00", 2)},
      {"a\bb\nf\n1\n2\n", storedLine("a\bb", 'f', "1.00", 2)},
      {"ann\nf\n065.5\n007\n", storedLine("ann", 'f', "65.50", 7)},
      {"ann\nf\n1000\n100\n", storedLine("ann", 'f', "1000.00", 100)},
      {"ann\nf\n-5\n-5\n", storedLine("ann", 'f', "-5.00", -5)},
      {"ann\nf\n 0.125\n +2\n", storedLine("ann", 'f', "0.12", 2)},
      {"ann\nf\n6e1\n2\n", storedLine("ann", 'f', "60.00", 2)},
      {"ann\nf\n12345678\n2\n", storedLine("ann", 'f', "12345678.00", 2)},
      {"ann\nf\n1\n1234567890\n", storedLine("ann", 'f', "1.00", 1234567890)},
      {"ann\nf\n1\n- 2\n", storedLine("ann", 'f', "1.00", -2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Written w = readAndWrite(c.input + "bob\n");
    EXPECT_EQ(w.fileWrites, std::vector<std::string>{c.line});
    EXPECT_EQ(w.prompts,
              (std::vector<std::string>{"\r\nEnter name ",
                                        "sex enter weight enter age "}));
    EXPECT_EQ(w.rest, "bob\n");
  }
}

// The names that test a search and upper-casing of several bytes at a
// time, against the name upper-cased a byte at a time.
TEST(ReadFromConsole, UpperCasesNamesAsUpperCaseDoes) {
  for (const std::string& name : namesAcrossWords()) {
    Written w = readAndWrite(name + "\nm\n70\n20\n");
    ASSERT_EQ(w.fileWrites,
              std::vector<std::string>{storedLine(name, 'm', "70.00", 20)})
        << testing::PrintToString(name);
  }
}

TEST(ReadFromConsole, KeepsFieldsThatNoAnswerReplaced) {
  ScriptedDialogue d({"ann\nm\n70\n20\nbob\nf\nheavy\n"});
  Studrec r;
  ASSERT_TRUE(r.readFromConsole(d.console));
  EXPECT_EQ(r.name, "ANN");
  EXPECT_EQ(r.sex, 'M');
  EXPECT_FALSE(r.readFromConsole(d.console));
  EXPECT_EQ(d.console.failure(),
            R"(cannot read the weight: not a number: "heavy")");
  EXPECT_EQ(r.name, "BOB");
  EXPECT_EQ(r.weight, 70.0f);
  EXPECT_EQ(r.age, 20);
}

}  // namespace
