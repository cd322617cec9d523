#include "text_output.h"

#include <algorithm>
#include <numeric>

#include "gtest/gtest.h"
#include "support/streams.h"

namespace {

std::string joined(const std::vector<std::string>& writes) {
  return std::accumulate(writes.begin(), writes.end(), std::string());
}

// The text of 511 bytes and a line feed splits its line end: the CR fills the buffer to 512 and is
// flushed, and the LF goes in the next write.
TEST(TextOutput, LineFeedsGoOutAsCrLf) {
  struct Case {
    std::string text, out;
  } cases[] = {
      {"a\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"\r\n", "\r\r\n"},
      {std::string("\0\x1a\xff", 3), std::string("\0\x1a\xff", 3)},
      {std::string(511, 'x') + "\n", std::string(511, 'x') + "\r\n"},
      {std::string(2000, 'x') + "\ny", std::string(2000, 'x') + "\r\ny"},
  };
  for (const Case& c : cases) {
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    out.write(c.text);
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(joined(pipe.writes()), c.out);
  }
}

// Whether the last byte shown ended a line, after each flush.
TEST(TextOutput, TellsWhetherTheLastByteShownEndedALine) {
  PacketPipe pipe;
  TextOutput out(pipe.writeEnd());
  EXPECT_TRUE(out.atLineStart());
  const std::pair<std::string, bool> steps[] = {
      {"Enter name ", false}, {"x\n", true},
      {"sex ", false},        {"", false},
      {"\n\n", true},         {std::string(600, 'y'), false},
      {"\n", true},
  };
  // The empty text gives flush() nothing to send, so the answer stays that of "sex ". Of the 600
  // bytes, 512 go out during write() and 88 in flush().
  for (const auto& [text, atStart] : steps) {
    out.write(text);
    out.flush();
    EXPECT_EQ(out.atLineStart(), atStart) << text.substr(0, 20);
  }
}

// Texts after one that filled the buffer from its middle.
TEST(TextOutput, TextsAfterOneLongerThanTheBuffer) {
  // After "ab\r\n", 508 of these bytes fill the buffer and 92 stay, so the next text starts behind
  // them.
  const std::string x(600, 'x');
  struct Case {
    std::vector<std::string> texts;
    std::string out;
  } cases[] = {
      {{"ab\n", x, "y"}, "ab\r\n" + x + "y"},
      {{"ab\n", x, "y\nz"}, "ab\r\n" + x + "y\r\nz"},
      {{"ab\n", x, "\n", "\n"}, "ab\r\n" + x + "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    for (const std::string& text : c.texts) out.write(text);
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(joined(pipe.writes()), c.out);
  }
}

TEST(TextOutput, WritesWhole512ByteBuffers) {
  PacketPipe pipe;
  TextOutput out(pipe.writeEnd());
  for (int i = 0; i < 100; ++i) out.write("Enter name\n");
  std::vector<std::string> writes = pipe.writes();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].size(), 512u);
  EXPECT_EQ(writes[1].size(), 512u);
  out.flush();
  writes = pipe.writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].size(), 1200u - 1024u);
}

// A text that fills the buffer sends it to the system at once, whether a
// line end or the text itself takes its last byte.
TEST(TextOutput, AFullBufferGoesOutAtOnce) {
  const std::string x(512, 'x');
  struct Case {
    std::vector<std::string> texts;
    std::vector<std::string> writes;  // before any flush
  } cases[] = {
      {{x.substr(2) + "\n"}, {x.substr(2) + "\r\n"}},
      {{"ab", x.substr(4) + "\n"}, {"ab" + x.substr(4) + "\r\n"}},
      {{x.substr(2) + "\nab"}, {x.substr(2) + "\r\n"}},
      {{x}, {x}},
      {{x.substr(1) + "\n"}, {x.substr(1) + "\r"}},
  };
  for (const Case& c : cases) {
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    for (const std::string& text : c.texts) out.write(text);
    EXPECT_EQ(pipe.writes(), c.writes) << c.texts.back().size();
  }
}

// Texts expanded as they were compiled go out in whole buffers too: the
// one that fills a buffer at once, and the one that crosses its end split
// there.
TEST(TextOutput, ExpandedTextsGoOutInWhole512ByteBuffers) {
  static constexpr ExpandedText kPrompt("\nEnter name ");
  static constexpr ExpandedText kSixteen("0123456789abcdef");
  const std::pair<std::string_view, int> cases[] = {
      {kPrompt.view(), 100}, {kSixteen.view(), 32}, {kSixteen.view(), 33}};
  for (const auto& [text, times] : cases) {
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    std::string all;
    for (int i = 0; i < times; ++i) {
      out.writeExpanded(text);
      all += text;
    }
    std::vector<std::string> whole;
    for (std::size_t at = 0; at + 512 <= all.size(); at += 512) {
      whole.push_back(all.substr(at, 512));
    }
    EXPECT_EQ(pipe.writes(), whole) << times;
    out.flush();
    EXPECT_EQ(joined(whole) + joined(pipe.writes()), all) << times;
  }
}

TEST(TextOutput, FlushHandsOverOneWrite) {
  PacketPipe pipe;
  TextOutput out(pipe.writeEnd());
  out.write("ANN LEE\n");
  EXPECT_TRUE(pipe.writes().empty());
  EXPECT_TRUE(out.flush());
  EXPECT_EQ(pipe.writes(), std::vector<std::string>{"ANN LEE\r\n"});
  EXPECT_TRUE(out.flush());
  EXPECT_TRUE(pipe.writes().empty());
}

TEST(TextOutput, WriteLineIsOneWriteHoweverLong) {
  const std::string name(3000, 'N');
  struct Case {
    std::string buffered;
    std::vector<std::string_view> pieces;
    std::string written;
  } cases[] = {
      {"", {"ANN", "  ", "F"}, "ANN  F\r\n"},
      {"7\n", {"A", "B"}, "7\r\nAB\r\n"},
      {"", {}, "\r\n"},
      {"", {name, "F55.50"}, name + "F55.50\r\n"},
      {"before ",
       {std::string_view(name).substr(0, 500), "", "x"},
       "before " + name.substr(0, 500) + "x\r\n"},
  };
  for (const Case& c : cases) {
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    out.write(c.buffered);
    out.writeLine(c.pieces);
    EXPECT_TRUE(out.good());
    // Compared unjoined, so a line sent in two writes fails even if its bytes are right. The
    // 3000-byte name does not fit the buffer and takes the gathered write.
    EXPECT_EQ(pipe.writes(), std::vector<std::string>{c.written});
  }
}

// A line is laid out in place, after what is buffered, only where the
// buffer holds the most it may take and its line end; it then goes out in
// one write with what was buffered. A byte or two short of that, nothing
// is laid out or written, and writeLine() is left to take it.
TEST(TextOutput, LaysOutALineInPlaceOnlyWithRoomForItsEnd) {
  const std::string buffered = "before ";
  const std::size_t room = TextOutput::kBufferSize - buffered.size();
  for (std::size_t most : {room - 2, room - 1, room}) {
    SCOPED_TRACE(most);
    PacketPipe pipe;
    TextOutput out(pipe.writeEnd());
    out.write(buffered);
    bool laidOut = false;
    const bool taken = out.writeLineInPlace(most, [&](char* at) {
      laidOut = true;
      return std::fill_n(at, most, 'x');
    });
    const bool fits = most + 2 <= room;
    EXPECT_EQ(taken, fits);
    EXPECT_EQ(laidOut, fits);
    out.flush();
    EXPECT_EQ(joined(pipe.writes()),
              fits ? buffered + std::string(most, 'x') + "\r\n" : buffered);
  }
}

TEST(TextOutput, FirstFailureIsKeptAndLaterOutputDropped) {
  FailingHandle failing(FailingHandle::Fails::writes);
  TextOutput out{failing.handle()};
  out.write("0\n");
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), failing.error());
  out.write("more\n");
  const std::string longLine(600, 'x');
  const std::string_view line[] = {longLine};
  // With 6 bytes buffered, these 602 exceed 512 and take the gathering path, which empties the
  // buffer and, as good() is false, writes nothing.
  out.writeLine(line);
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), failing.error());
}

}  // namespace
