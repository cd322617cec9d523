#include "one_pass_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "studrec.h"
#include "support/dialogue.h"

namespace {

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
    bool copied = copyBufferedRecord(d.console, d.file);
    ASSERT_EQ(copied, !c.line.empty());
    if (!copied) {
      EXPECT_EQ(d.in.held(), c.input + c.after);
      EXPECT_EQ(d.fileWrites(), std::vector<std::string>{});
      EXPECT_EQ(d.prompts(), std::vector<std::string>{});
      continue;
    }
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
  if (!copyBufferedRecord(d.console, d.file)) return "none";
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

}  // namespace
