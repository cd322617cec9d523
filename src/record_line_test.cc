/*
 * Compares whole lines of text, so that a change in a field's width, blanks or order shows up.
 * Records pass through recordLine(), which joins the name's field and the tail as one string. No
 * console or file takes part.
 */
#include "record_line.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "gtest/gtest.h"
#include "studrec.h"
#include "support/texts.h"

namespace {

// The record's line as the layout lays it out, without its line end.
std::string recordLine(const Studrec& record) {
  // The layout functions check no bounds, so the buffer holds the longer of the name and its 25
  // columns, plus the longest tail.
  std::string line(std::max(record.name.size(), kNameWidth) + kMaxTail, '\0');
  char* end = layOutTail(record.sex, record.weight, record.age,
                         layOutName(record.name, line.data()));
  // Drops the zero bytes after the tail's end.
  line.resize(static_cast<std::size_t>(end - line.data()));
  return line;
}

TEST(RecordLine, LaysOutTheFields) {
  // Nothing separates the fields: "5.50" gets one blank to reach five columns, while "123.45" and
  // "101" overrun theirs and run together.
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

// 25 + 1 + 5 + 2 = 33; "-9.99" and "99.99" just fill the weight's five columns.
TEST(RecordLine, IsThirtyThreeCharactersWhileFieldsFit) {
  for (float weight : {-9.99f, 99.99f, 0.0f}) {
    for (int age : {-9, 0, 99}) {
      EXPECT_EQ(recordLine(makeRecord("Q", 'M', weight, age)).size(), 33u);
    }
  }
}

}  // namespace
