#include "one_pass_record.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/dialogue.h"
#include "support/stored_line.h"

namespace {

struct CopyCase {
  std::string input;
  std::string line;  // with its line end; empty: left to the answer readers
  std::string after = "bob\nm\n70\n20\n";  // what the input holds next
};

// The common record is copied in one pass; any other is left as it was
// read, with no prompt written, for the answer readers.
TEST(CopyBufferedRecord, CopiesTheCommonRecordAndLeavesTheRest) {
  const CopyCase cases[] = {
      {"ann lee\nf\n65.5\n20\n", storedLine("ann lee", 'f', "65.50", 20)},
      {"ann\nM\n0\n7\n", storedLine("ann", 'M', "0.00", 7)},
      // The character after each answer is dropped, whatever it is.
      {"Zoe\nm-999.99x99 ", storedLine("Zoe", 'm', "999.99", 99)},
      {"\nF\n65.\n0\n", storedLine("", 'F', "65.00", 0)},
      {"abcdefg\nf\n1\n2\n", storedLine("abcdefg", 'f', "1.00", 2)},
      {"abcdefgh\nf\n1\n2\n", storedLine("abcdefgh", 'f', "1.00", 2)},
      {std::string(25, 'n') + "\nf\n1\n2\n",
       storedLine(std::string(25, 'n'), 'f', "1.00", 2)},
      {std::string(255, 'n') + "\nf\n1\n2\n",
       storedLine(std::string(255, 'n'), 'f', "1.00", 2)},
      {std::string(256, 'n') + "\nf\n1\n2\n", ""},
      {std::string("a\0b\nf\n1\n2\n", 10), ""},
      {"a\002b\nf\n1\n2\n", ""},
      {"a\bb\nf\n1\n2\n", ""},
      {"ann\nx\n1\n2\n", ""},
      // Answers that the quick reads take but whose texts are not the
      // typed digits: read, then written.
      {"ann\nf\n065.5\n007\n", storedLine("ann", 'f', "65.50", 7)},
      {"ann\nf\n1000\n100\n", storedLine("ann", 'f', "1000.00", 100)},
      {"ann\nf\n-5\n-5\n", storedLine("ann", 'f', "-5.00", -5)},
      {"ann\nf\n 0.125\n +2\n", storedLine("ann", 'f', "0.12", 2)},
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
    EXPECT_EQ(d.fileWrites(), std::vector<std::string>{c.line});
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
      expected = storedLine(name, 'm', "70.00", 20);
    }
    ASSERT_EQ(copiedLine(name + "\nm\n70\n20\n"), expected)
        << testing::PrintToString(name);
  }
}

}  // namespace
