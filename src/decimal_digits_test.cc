#include "decimal_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string decimalText(std::uint64_t value) {
  char text[20];
  return std::string(text, writeDecimal(value, text));
}

// Each number of digits starts and ends where the powers of ten do: the
// values on both sides of every power, and the ends of the range, against
// the standard library's text.
TEST(DecimalDigits, WritesEveryLengthAtItsEdges) {
  std::vector<std::uint64_t> values = {
      0,  1,  2,   7,    11,
      55, 98, 101, 4321, std::numeric_limits<std::uint64_t>::max()};
  std::uint64_t power = 1;
  for (int digits = 1; digits < 20; ++digits) {
    power *= 10;
    values.insert(values.end(), {power - 1, power, power + 1, 2 * power - 1});
  }
  for (std::uint64_t value : values) {
    const std::string want = std::to_string(value);
    EXPECT_EQ(decimalText(value), want);
    EXPECT_EQ(decimalLength(value), static_cast<int>(want.size())) << value;
  }
}

TEST(DecimalDigits, WritesEveryPair) {
  for (std::uint64_t value = 0; value < 100; ++value) {
    char pair[2];
    EXPECT_EQ(writeDigitPair(value, pair), pair + 2);
    EXPECT_EQ(std::string(pair, 2),
              std::string(value < 10 ? "0" : "") + std::to_string(value));
  }
}

}  // namespace
