#include "record_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "gtest/gtest.h"
#include "studrec.h"
#include "support/texts.h"

namespace {

// The record's line as the layout lays it out, without its line end.
std::string recordLine(const Studrec& record) {
  std::string line(std::max(record.name.size(), kNameWidth) + kMaxTail, '\0');
  char* end = layOutTail(record.sex, record.weight, record.age,
                         layOutName(record.name, line.data()));
  line.resize(static_cast<std::size_t>(end - line.data()));
  return line;
}

TEST(RecordLine, LaysOutTheFields) {
  struct Case {
    Studrec record;
    std::string line;
  } cases[] = {
      {makeRecord("ANN LEE", 'F', 55.5f, 30),
       "ANN LEE                  F55.5030"},
      {makeRecord("A", 'M', 5.5f, 7), "A                        M5.50 7 "},
      {makeRecord("", 'F', 0.0f, 0), "                         F0.00 0 "},
      {Studrec(), "                          -1.000 "},
      {makeRecord("B", 'M', -0.0f, -5), "B                        M-0.00-5"},
      {makeRecord("C", 'F', 123.45f, 101),
       "C                        F123.45101"},
      {makeRecord(std::string(30, 'N'), 'M', 1.0f, 1),
       std::string(30, 'N') + "M1.00 1 "},
      {makeRecord(std::string(25, 'N'), 'M', 1.0f, 1),
       std::string(25, 'N') + "M1.00 1 "},
      {makeRecord("D", 'F', INFINITY, 1), "D                        F+INF 1 "},
      {makeRecord("E", 'F', -INFINITY, -2147483647 - 1),
       "E                        F-INF -2147483648"},
      {makeRecord(std::string("N\0L", 3), 'F', 1.0f, 10),
       std::string("N\0L", 3) + std::string(22, ' ') + "F1.00 10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordLine(c.record), c.line);
  }
}

// A name of every length across the field's width and past it, each byte
// different, so that a copy that drops, repeats or moves one shows.
TEST(RecordLine, CopiesANameOfEveryLength) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string name;
    for (std::size_t i = 0; i < size; ++i) {
      name += static_cast<char>('A' + i % 26 + (i / 26) * ('a' - 'A'));
    }
    const std::string field =
        name + std::string(size < kNameWidth ? kNameWidth - size : 0, ' ');
    EXPECT_EQ(recordLine(makeRecord(name, 'F', 1.0f, 10)), field + "F1.00 10")
        << size;
  }
}

// An age of any length, at the edges where its number of digits changes.
TEST(RecordLine, WritesTheAgeOfAnyLength) {
  struct Case {
    std::int32_t age;
    const char* text;
  } cases[] = {
      {0, "0 "},
      {9, "9 "},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {999, "999"},
      {1000, "1000"},
      {2147483647, "2147483647"},
      {-1, "-1"},
      {-9, "-9"},
      {-10, "-10"},
      {-100, "-100"},
      {-2147483647, "-2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordLine(makeRecord("A", 'F', 1.0f, c.age)),
              "A                        F1.00 " + std::string(c.text))
        << c.age;
  }
}

TEST(RecordLine, IsThirtyThreeCharactersWhileFieldsFit) {
  for (float weight : {-9.99f, 99.99f, 0.0f}) {
    for (int age : {-9, 0, 99}) {
      EXPECT_EQ(recordLine(makeRecord("Q", 'M', weight, age)).size(), 33u);
    }
  }
}

}  // namespace
