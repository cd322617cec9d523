#include "console.h"

#include <cmath>
#include <string>
#include <string_view>

#include "gtest/gtest.h"
#include "support/dialogue.h"
#include "support/failing_allocation.h"
#include "support/streams.h"
#include "text_input.h"
#include "text_output.h"

namespace {

// A console over scripted reads, its prompts going to a packet pipe.
class ConsoleTest : public testing::Test {
 protected:
  void feed(const std::vector<std::string>& reads) {
    PacketPipe::script(input_, reads);
  }
  // What is left unread, up to the end of input.
  std::string rest() {
    std::string all;
    for (int c = in_.get(); c != TextInput::kEnd; c = in_.get()) all += char(c);
    return all;
  }

  PacketPipe input_, output_;
  Console console_{input_.readEnd(), output_.writeEnd(), true};
  TextInput& in_ = console_.input();
};

// `text` written `n` times over.
std::string repeated(std::string_view text, std::size_t n) {
  std::string all;
  for (std::size_t i = 0; i < n; ++i) all += text;
  return all;
}

// `rest` is what is left unread after the answer and the character
// dropped after it.
struct IntegerCase {
  std::string input;
  std::int32_t value;  // when `failure` is empty
  const char* rest;
  std::string failure;
};

const IntegerCase kIntegers[] = {
    {"42\n", 42, "", ""},
    {"\n\n \t\v\f 7 x", 7, "x", ""},
    {"- 5\n", -5, "", ""},
    {"-\n\n5\n", -5, "", ""},
    {"+12", 12, "", ""},
    {"007\n", 7, "", ""},
    {"0x1A\n", 0, "1A\n", ""},
    {"1,234\n", 1, "234\n", ""},
    {"2147483647\n", 2147483647, "", ""},
    {"-2147483648\n", -2147483647 - 1, "", ""},
    {"2147483648\n", 0, "",
     R"(cannot read the age: out of range: "2147483648")"},
    {"-2147483649\n", 0, "",
     R"(cannot read the age: out of range: "-2147483649")"},
    {"99999999999999999999 kg\n", 0, "",
     R"(cannot read the age: out of range: "99999999999999999999 kg")"},
    {"abc\n", 0, "", R"(cannot read the age: not a number: "abc")"},
    // An answer that the end of input ends is shown up to it.
    {"abc", 0, "", R"(cannot read the age: not a number: "abc")"},
    {"2147483648", 0, "", R"(cannot read the age: out of range: "2147483648")"},
    {"+-1\n", 0, "", R"(cannot read the age: not a number: "+-1")"},
    // From where the answer began, its white space after the sign too, to
    // the end of its line.
    {" \n - \t\nx y\nz", 0, "",
     R"(cannot read the age: not a number: "- \x09\x0ax y")"},
    // More white space after the sign than a message shows: the 40 bytes
    // shown are the sign and the first of it, and the rest is told by the
    // "...", blanks and tabs alike.
    {"-" + std::string(41, ' ') + "x\n", 0, "",
     "cannot read the age: not a number: \"-" + std::string(39, ' ') + "\"..."},
    {"-" + std::string(41, '\t') + "x\n", 0, "",
     "cannot read the age: not a number: \"-" + repeated("\\x09", 39) +
         "\"..."},
    // A plus is a sign as a minus is, and the blank after it is shown.
    {"+ x\n", 0, "", R"(cannot read the age: not a number: "+ x")"},
    {"1.5\n", 1, "5\n", ""},
    {"", 0, "", "cannot read the age: end of input"},
    {"  \n\n", 0, "", "cannot read the age: end of input"},
    {"- ", 0, "", "cannot read the age: end of input"},
};

// Reads one answer from `c.input` with `read`, into a target that starts as
// `unread`, and checks the value, the failure and what is left unread.
template <typename Case, typename Value, typename Read>
void checkAnswer(const Case& c, Value unread, Read read) {
  SCOPED_TRACE(c.input);
  PacketPipe input, output;
  PacketPipe::script(input, {c.input});
  Console console(input.readEnd(), output.writeEnd(), true);
  TextInput& in = console.input();
  Value target = unread;
  bool ok = read(console, target);
  EXPECT_EQ(console.failure(), c.failure);
  EXPECT_EQ(ok, c.failure.empty());
  EXPECT_EQ(target, ok ? c.value : unread);
  if (ok) {
    std::string rest;
    for (int ch = in.get(); ch != TextInput::kEnd; ch = in.get()) {
      rest += char(ch);
    }
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(ConsoleAnswers, IntegerAnswers) {
  for (const IntegerCase& c : kIntegers) {
    checkAnswer(c, std::int32_t{99}, [](Console& console, std::int32_t& age) {
      return console.readInteger("age", age);
    });
  }
}

struct NumberCase {
  std::string input;
  float value;
  const char* rest;
  std::string failure;
};

const NumberCase kNumbers[] = {
    {"72\n", 72.0f, "", ""},
    {"55.5\n", 55.5f, "", ""},
    {".5\n", 0.5f, "", ""},
    {"5.\n", 5.0f, "", ""},
    {"5.xy", 5.0f, "y", ""},
    {" - 2.5\n", -2.5f, "", ""},
    // White space at either end of the tab-to-carriage-return run.
    {"\f1e2\n", 100.0f, "", ""},
    {"\v1e2\n", 100.0f, "", ""},
    {"1.5E-1\n", 0.15f, "", ""},
    {"5e+2xy", 500.0f, "y", ""},
    {"5e2.5", 500.0f, "5", ""},
    {"1e39\n", INFINITY, "", ""},
    {"-1e39\n", -INFINITY, "", ""},
    {"7", 7.0f, "", ""},
    {".\n", 0, "", R"(cannot read the weight: not a number: ".")"},
    {"5e\n", 0, "", R"(cannot read the weight: not a number: "5e")"},
    {"5ex\n", 0, "", R"(cannot read the weight: not a number: "5ex")"},
    {"5e-\n", 0, "", R"(cannot read the weight: not a number: "5e-")"},
    {"male\n", 0, "", R"(cannot read the weight: not a number: "male")"},
    // An answer with no digits is shown from its line, which is read on
    // until there is more than a message shows.
    {std::string(50, 'x') + "\n", 0, "",
     "cannot read the weight: not a number: \"" + std::string(40, 'x') +
         "\"..."},
    {"\"\\\n", 0, "", R"(cannot read the weight: not a number: "\"\\")"},
    {"5e", 0, "", "cannot read the weight: end of input"},
    {"\n", 0, "", "cannot read the weight: end of input"},
};

TEST(ConsoleAnswers, NumberAnswers) {
  for (const NumberCase& c : kNumbers) {
    checkAnswer(c, -1.0f, [](Console& console, float& weight) {
      return console.readNumber("weight", weight);
    });
  }
}

TEST_F(ConsoleTest, DigitLimitCountsEveryDigit) {
  struct Case {
    std::string input;
    bool ok;
    const char* failure = "cannot read the weight: too many digits";
  } cases[] = {
      {std::string(5131, '0') + "5\n", true},
      {std::string(5132, '0') + "5\n", false},
      {"1." + std::string(5130, '0') + "e1\n", true},
      {"1." + std::string(5131, '0') + "e1\n", false},
      // Far more digits than the answer's space holds: the scan stops
      // collecting them one past the limit.
      {std::string(6000, '1') + "\n", false},
      // Digits past the limit end the answer, an exponent after them
      // included.
      {std::string(5133, '1') + "e5\n", false},
      // The longest text the scan collects, which that space must hold: a
      // sign, digits up to one past the limit with a point among them, an
      // exponent mark and its sign.
      {"-" + std::string(5131, '1') + ".1e-1\n", false},
      // Not a number whatever its length: the exponent has no digits.
      {"-" + std::string(5131, '1') + ".e-\n", false,
       "cannot read the weight: not a number"},
  };
  for (const Case& c : cases) {
    PacketPipe input, output;
    PacketPipe::scriptFile(input, c.input);
    Console console(input.readEnd(), output.writeEnd(), true);
    float weight = -1.0f;
    EXPECT_EQ(console.readNumber("weight", weight), c.ok) << c.input.size();
    if (!c.ok) {
      // Every answer here is longer than a message shows.
      EXPECT_EQ(console.failure(), std::string(c.failure) + ": \"" +
                                       c.input.substr(0, 40) + "\"...");
    }
  }
}

TEST_F(ConsoleTest, LineAnswers) {
  feed({"Ann Lee\n\n  Al \nlast", " part"});
  std::string name = "old";
  ASSERT_TRUE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, "ANN LEE");
  ASSERT_TRUE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, "");
  ASSERT_TRUE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, "  AL ");
  // The input ends inside the line: what was read is the answer.
  ASSERT_TRUE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, "LAST PART");
  EXPECT_FALSE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, "LAST PART");
  EXPECT_EQ(console_.failure(), "cannot read the name: end of input");
}

// A line that lies whole in the buffer is read without asking the system
// for more, into a target with room for it or without.
TEST_F(ConsoleTest, ALineInTheBufferIsReadWithoutReadingMore) {
  input_.send("a\na line longer than a short string holds\n");
  input_.send("later\n");
  std::string name;
  ASSERT_TRUE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, "A");
  ASSERT_TRUE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, "A LINE LONGER THAN A SHORT STRING HOLDS");
  EXPECT_EQ(input_.writes(), std::vector<std::string>{"later\n"});
}

TEST_F(ConsoleTest, LineLongerThanManyReads) {
  // More reads than the socket holds at once.
  std::vector<std::string> reads(5000, std::string(500, 'n'));
  reads.emplace_back("\nnext");
  feed(reads);
  std::string name;
  ASSERT_TRUE(console_.readUpperCasedLine("name", name));
  EXPECT_EQ(name, std::string(2500000, 'N'));
  EXPECT_EQ(rest(), "next");
}

// A character answer is the next character, whatever it is, and the one
// after it is dropped, in this read or the next; the last one may meet the
// end of the input.
TEST_F(ConsoleTest, CharacterAnswerTakesLineEndsToo) {
  feed({"\nxf", "\nm"});
  char sex = ' ';
  ASSERT_TRUE(console_.readChar("sex", sex));
  EXPECT_EQ(sex, '\n');
  ASSERT_TRUE(console_.readChar("sex", sex));
  EXPECT_EQ(sex, 'f');
  ASSERT_TRUE(console_.readChar("sex", sex));
  EXPECT_EQ(sex, 'm');
  EXPECT_FALSE(console_.answerFailed());
  EXPECT_FALSE(console_.readChar("sex", sex));
  EXPECT_EQ(sex, 'm');
  EXPECT_EQ(console_.failure(), "cannot read the sex: end of input");
}

// After the failed answer come answers that each reader would take, as
// they lie in the buffer and in the next read.
TEST_F(ConsoleTest, AFailedReadFailsEveryLaterReadWithoutReading) {
  input_.send("abc\n42\nAnn\n");
  input_.send("7\n");
  std::int32_t age = 3;
  EXPECT_FALSE(console_.readInteger("age", age));
  EXPECT_TRUE(console_.answerFailed());
  std::string name = "kept";
  char sex = 'F';
  float weight = 1.5f;
  EXPECT_FALSE(console_.readUpperCasedLine("name", name));
  EXPECT_FALSE(console_.readChar("sex", sex));
  EXPECT_FALSE(console_.readNumber("weight", weight));
  EXPECT_FALSE(console_.readInteger("age", age));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(sex, 'F');
  EXPECT_EQ(weight, 1.5f);
  EXPECT_EQ(age, 3);
  EXPECT_EQ(console_.failure(), R"(cannot read the age: not a number: "abc")");
  // What was buffered after the failed answer's line, which was read for
  // the message, is dropped, and the system is not asked for more.
  EXPECT_EQ(rest(), "");
  EXPECT_EQ(input_.writes(), std::vector<std::string>{"7\n"});
}

TEST_F(ConsoleTest, AnAnswerCompleteAtTheEndIsStoredAndTheNextFails) {
  feed({"21"});
  std::int32_t age = 0;
  ASSERT_TRUE(console_.readInteger("age", age));
  EXPECT_EQ(age, 21);
  EXPECT_TRUE(in_.ended());
  EXPECT_FALSE(console_.answerFailed());
  // The character dropped after it met the end too, and that is no
  // failure...
  EXPECT_FALSE(console_.answerFailed());
  EXPECT_TRUE(console_.failure().empty());
  // ...but there is no next answer.
  std::string name;
  EXPECT_FALSE(console_.readUpperCasedLine("name", name));
  EXPECT_TRUE(console_.answerFailed());
  EXPECT_EQ(console_.failure(), "cannot read the name: end of input");
}

TEST_F(ConsoleTest, ReadErrorNamesItsReason) {
  FailingHandle failing(FailingHandle::Fails::reads);
  Console console(failing.handle(), output_.writeEnd(), false);
  std::int32_t count = 0;
  EXPECT_FALSE(console.readInteger("number of records", count));
  EXPECT_EQ(console.failure(),
            std::string("cannot read the number of records: standard input: ") +
                failing.words());
}

TEST_F(ConsoleTest, PromptIsOutBeforeTheProgramWaits) {
  console_.say("enter age ");
  input_.send("30\n");
  std::int32_t age = 0;
  ASSERT_TRUE(console_.readInteger("age", age));
  EXPECT_EQ(output_.writes(), std::vector<std::string>{"enter age "});
}

// One allocation that fails while a name is stored, whichever it is, fails
// the answer as out of memory and leaves the name read before it. Each
// name is read with its first allocation failing, then its second, and so
// on, until the read makes fewer allocations than that.
TEST(ConsoleMemory, AnAllocationThatFailsWhileANameIsStored) {
  std::vector<std::string> reads = {"Ann\n"};
  for (int i = 0; i < 2100; ++i) reads.emplace_back(512, 'n');
  reads.emplace_back("\n");
  struct Case {
    const char* what;
    std::vector<std::string> reads;
  } cases[] = {
      {"a name that lies whole in one read",
       {"Ann\n" + repeated("n", 100) + "\n"}},
      {"a name across two reads",
       {"Ann\n" + repeated("n", 300), repeated("n", 300) + "\n"}},
      {"a name of more than a mebibyte", reads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (long n = 1;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      ScriptedDialogue d(c.reads);
      std::string name;
      ASSERT_TRUE(d.console.readUpperCasedLine("name", name));
      ASSERT_EQ(name, "ANN");
      bool read = false;
      bool failed = false;
      {
        FailingAllocation failing(n);
        EXPECT_NO_THROW(read = d.console.readUpperCasedLine("name", name));
        failed = failing.failed();
      }
      if (!failed) {
        EXPECT_TRUE(read);
        break;
      }
      EXPECT_FALSE(read);
      EXPECT_EQ(d.console.failure(), "cannot read the name: out of memory");
      EXPECT_EQ(name, "ANN");
      if (testing::Test::HasFailure()) break;
    }
  }
}

}  // namespace
