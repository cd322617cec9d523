#include "text_input.h"

#include "gtest/gtest.h"
#include "support/streams.h"
#include "text_output.h"

namespace {

// Everything the stream yields, read character by character.
std::string drain(TextInput& in) {
  std::string all;
  for (int c = in.get(); c != TextInput::kEnd; c = in.get()) all += char(c);
  return all;
}

// Whether byte 26 ends the input depends on its place before carriage returns go: in "\r\x1a" it
// is second, so that read shrinks to nothing and refill() goes on to "z".
TEST(TextInput, TranslatesEachRead) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::string text;
  } cases[] = {
      {"carriage returns vanish", {"a\r\nb\r", "\r\rc"}, "a\nbc"},
      {"a read of only carriage returns is skipped", {"\r\r", "x"}, "x"},
      {"byte 26 first ends the input",
       {"ab\n",
        "\x1a"
        "cd\n",
        "ef"},
       "ab\n"},
      {"byte 26 later drops the rest of its read", {"1\x1a\n", "2\n"}, "12\n"},
      {"byte 26 after a carriage return is not first", {"\r\x1a", "z"}, "z"},
      {"other control bytes pass",
       {std::string("\0\x7f\xff\t", 4)},
       std::string("\0\x7f\xff\t", 4)},
      {"no reads at all", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacketPipe pipe;
    PacketPipe::script(pipe, c.reads);
    TextInput in(pipe.readEnd());
    EXPECT_EQ(drain(in), c.text);
    EXPECT_TRUE(in.ended());
    EXPECT_EQ(in.error(), 0);
  }
}

TEST(TextInput, AsksTheSystemForAtMost512Bytes) {
  PacketPipe pipe;
  // A read takes as much of a packet as it asks for.
  PacketPipe::script(pipe, {std::string(511, 'a') + "bc", "d"});
  TextInput in(pipe.readEnd());
  // The packet holds 513 bytes: the read takes 512 and the socket discards the rest, so a larger
  // request would show "c" here.
  EXPECT_EQ(in.buffered(), std::string(511, 'a') + "b");
}

TEST(TextInput, StaysEndedWithoutAskingAgain) {
  PacketPipe pipe;
  pipe.send("a");
  // An empty packet makes the read return 0, which ends the input although the pipe is still open.
  pipe.send("");
  pipe.send("b");
  TextInput in(pipe.readEnd());
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), TextInput::kEnd);
  EXPECT_EQ(in.peek(), TextInput::kEnd);
  EXPECT_TRUE(in.buffered().empty());
  // "b" is still waiting: a second read would have returned it.
  EXPECT_EQ(pipe.writes(), std::vector<std::string>{"b"});
}

TEST(TextInput, ReadErrorEndsTheInputWithItsReason) {
  FailingHandle failing(FailingHandle::Fails::reads);
  TextInput in(failing.handle());
  EXPECT_EQ(in.get(), TextInput::kEnd);
  EXPECT_EQ(in.error(), failing.error());
}

TEST(TextInput, FlushesTheTiedOutputOnlyBeforeAskingTheSystem) {
  PacketPipe input, output;
  input.send("ab");
  TextOutput out(output.writeEnd());
  TextInput in(input.readEnd(), &out);
  out.write("first ");
  EXPECT_EQ(in.get(), 'a');
  out.write("second ");
  // 'b' is already buffered, so get() does not reach refill() and "second " stays in out.
  EXPECT_EQ(in.get(), 'b');
  EXPECT_EQ(output.writes(), std::vector<std::string>{"first "});
  input.closeWriting();
  // refill() flushes the tie before the read that finds the end, so this prompt goes out too.
  EXPECT_EQ(in.get(), TextInput::kEnd);
  EXPECT_EQ(output.writes(), std::vector<std::string>{"second "});
}

TEST(TextInput, BufferedAndConsumeWalkTheSameText) {
  PacketPipe pipe;
  PacketPipe::script(pipe, {"abc", "de"});
  TextInput in(pipe.readEnd());
  EXPECT_EQ(in.buffered(), "abc");
  in.consume(2);
  EXPECT_EQ(in.get(), 'c');
  EXPECT_EQ(in.buffered(), "de");
  in.consume(2);
  EXPECT_TRUE(in.buffered().empty());
  EXPECT_TRUE(in.ended());
}

// An answer that a read cut stays in front of what the next read brings,
// which is translated as any read is, 512 bytes at most; at the end of the
// input what was kept is still there.
TEST(TextInput, ReadsMoreBehindWhatItKeeps) {
  PacketPipe pipe;
  PacketPipe::script(
      pipe, {"ab", "12", std::string(512, 'x'), "3\r\n4", "\x1a", "z"});
  TextInput in(pipe.readEnd());
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), 'b');
  EXPECT_EQ(in.buffered(), "12");
  in.consume(1);
  ASSERT_TRUE(in.readMore());
  EXPECT_EQ(in.held(), "2" + std::string(512, 'x'));
  in.consume(in.held().size() - 1);
  ASSERT_TRUE(in.readMore());
  EXPECT_EQ(in.held(), "x3\n4");
  EXPECT_FALSE(in.readMore());
  EXPECT_TRUE(in.ended());
  EXPECT_EQ(in.held(), "x3\n4");
  EXPECT_FALSE(in.readMore());
  EXPECT_EQ(drain(in), "x3\n4");
}

}  // namespace
