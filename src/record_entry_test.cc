#include "record_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dialogue.h"

namespace {

// What a run of the dialogue over `reads` left, as one text: how it ended
// and why, the prompts, and each write to the file on a line of its own.
std::string runDialogue(const std::vector<std::string>& reads) {
  ScriptedDialogue d(reads);
  std::string error;
  Entry entry = enterRecords(d.console, d.file, error);
  std::string result = std::to_string(static_cast<int>(entry)) + " " + error;
  result += "\nprompts: ";
  for (const std::string& write : d.prompts()) result += write;
  for (const std::string& write : d.fileWrites()) {
    result += "\nwrite: " + write;
  }
  return result;
}

// A record after the one under test, so that what follows it is buffered
// too, as it is for every record of a file but the last.
constexpr char kNext[] = "bob\nm\n70\n20\n";

// `input` as reads of `size` bytes: of one, the answers all take the
// readers one by one.
std::vector<std::string> inPieces(const std::string& input,
                                  std::size_t size = 1) {
  std::vector<std::string> reads;
  for (std::size_t i = 0; i < input.size(); i += size) {
    reads.push_back(input.substr(i, size));
  }
  return reads;
}

// Records whose answers all lie in what was read are copied to the file
// in one pass; read a byte at a time, the same answers take the readers
// one by one. Both must give the same prompts, lines and outcome.
TEST(EnterRecords, CopiesBufferedRecordsAsTheReadersReadThem) {
  const std::string records[] = {
      "ann\nm\n70\n20\n",
      "ann lee\nF\n65.5\n7\n",
      "\nf\n0\n0\n",
      "ann\nx\nf\n70\n20\n",
      "ann\nfemale\n70\n20\n",
      "ann\nm7\n70-5\n",
      "ann\nf7x1.23\n20\n",
      "ann\nm\n5e1\n20\n",
      "ann\nm\n 7\n 21 years\n",
      "ann\nm\n70\n- 5\n",
      "ann\nm\n70\nold\n",
      "ann\nm\n12345678\n1234567890\n",
      std::string("a\0b\nm\n70\n20\n", 12),
      "a\002b\nm\n70\n20\n",
      "a\bb\nm\n70\n20\n",
      "a\r\nm\r\n70\r\n20\r\n",
      "ann\n\xe6\nm\n70\n20\n",
      // After a name's line feed, the same word holds more that the search
      // marks, and a byte it marks ends no name.
      "ab\ncd\nf\nm\n65\n20\n",
      std::string("a\0f\n65\n20\nm\n70\n20\n", 18),
      "a\002f\n65\n20\nm\n70\n20\n",
      "a\bf\n65\n20\nm\n70\n20\n",
  };
  const char* const weights[] = {
      "65.5",   "65.", "65", "0.5", "0",   "065.5",  "100.25", "999.99", "1000",
      "65.555", "-5",  "+5", " 65", "6e1", "65.5.5", ".5",     "5e"};
  const char* const ages[] = {"20", "7",   "0",   "07",  "100",
                              "-5", " 20", "20x", "2.5", "99"};
  std::vector<std::string> inputs;
  for (const std::string& r : records) {
    std::string twice = "2\n";
    twice += r;
    twice += r;
    inputs.push_back(twice);
  }
  for (const char* weight : weights) {
    for (const char* age : ages) {
      inputs.push_back(std::string("2\nann\nf\n") + weight + "\n" + age + "\n" +
                       kNext);
    }
  }
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_EQ(runDialogue({input}), runDialogue(inPieces(input)));
  }
}

// The names that test the search and upper-casing eight bytes at a time.
TEST(EnterRecords, CopiesBufferedNamesAsTheReaderReadsThem) {
  for (const std::string& name : namesAcrossWords()) {
    const std::string input = "2\n" + name + "\nm\n70\n20\n" + kNext;
    ASSERT_EQ(runDialogue({input}), runDialogue(inPieces(input)))
        << testing::PrintToString(name);
  }
}

// Names around the longest that is copied in one pass.
TEST(EnterRecords, CopiesLongNamesAsTheReaderReadsThem) {
  for (std::size_t size : {247, 248, 254, 255, 256, 257, 300}) {
    const std::string input =
        "2\n" + std::string(size, 'n') + "\nm\n70\n20\n" + kNext;
    EXPECT_EQ(runDialogue({input}), runDialogue(inPieces(input, 8))) << size;
  }
}

// A record that the end of one read cuts, at every place.
TEST(EnterRecords, ReadsRecordsCutByTheEndOfARead) {
  const std::string input =
      "3\nann\nf\n65.5\n20\nbob lee\nm\n70\n7\nc\nf\n1\n2\n";
  const std::string expected = runDialogue(inPieces(input));
  for (std::size_t cut = 1; cut < input.size(); ++cut) {
    EXPECT_EQ(runDialogue({input.substr(0, cut), input.substr(cut)}), expected)
        << cut;
  }
}

// Each answer typed as its own line, as at a terminal: every prompt is
// shown before the program waits for its answer.
TEST(EnterRecords, ShowsEachPromptBeforeItsAnswerIsRead) {
  ScriptedDialogue d({"1\n", "ann\n", "f\n", "65.5\n", "20\n"});
  std::string error;
  EXPECT_EQ(enterRecords(d.console, d.file, error), Entry::complete);
  EXPECT_EQ(d.prompts(), (std::vector<std::string>{
                             "No of records to create: ", "\r\nEnter name ",
                             "sex ", "enter weight ", "enter age "}));
  EXPECT_EQ(d.fileWrites(),
            (std::vector<std::string>{
                "1\r\n", "ANN                      F65.5020\r\n"}));
}

}  // namespace
