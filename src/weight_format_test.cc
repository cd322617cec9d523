/*
 * Checks the text written for a float weight, character for character, across ordinary values,
 * rounding near and at half a hundredth, signs and special values, and integers too large to be
 * written in full. Each case pairs a float with its expected text, and one parameterized test body
 * runs on them all. The groups follow the branches of the writer, so a change to one branch should
 * show up in the group named for it.
 */
#include "weight_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>

#include "support/texts.h"

namespace {

struct WeightCase {
  // Holds the nearest float to the literal, not the decimal as typed, and the expected text
  // follows from that float: 0.045f lies just above 0.045 and gives "0.05", while 0.055f lies just
  // below 0.055 and also gives "0.05".
  float weight;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WeightCase. Hexfloat shows the float exactly, where a short decimal could hide which side of a
// half it is on.
void PrintTo(const WeightCase& c, std::ostream* os) {
  *os << std::hexfloat << c.weight << " -> " << c.text;
}

class WeightTest : public testing::TestWithParam<WeightCase> {};

TEST_P(WeightTest, Writes) {
  EXPECT_EQ(weightText(GetParam().weight), GetParam().text);
}

// For 2.675f, m is 11219763 and k is 22: m * 100 leaves a rest of 2097132 over 267 * 2^22, 20
// short of half, hence "2.67". 16777216 is 2^24, where e is 1 and the integer branch takes over.
INSTANTIATE_TEST_SUITE_P(
    Ordinary, WeightTest,
    testing::Values(WeightCase{55.5f, "55.50"}, WeightCase{5.5f, "5.50"},
                    WeightCase{72.0f, "72.00"}, WeightCase{-1.0f, "-1.00"},
                    WeightCase{123.45f, "123.45"}, WeightCase{0.5f, "0.50"},
                    WeightCase{0.045f, "0.05"}, WeightCase{0.055f, "0.05"},
                    WeightCase{2.675f, "2.67"}, WeightCase{1.005f, "1.00"},
                    WeightCase{16777216.0f, "16777216.00"}));

// The float's exact value decides, so a weight just below a half rounds
// down and one just above rounds up, with carries into the integer part.
INSTANTIATE_TEST_SUITE_P(
    NearHalves, WeightTest,
    testing::Values(WeightCase{0.005f, "0.00"}, WeightCase{0.015f, "0.01"},
                    WeightCase{0.035f, "0.04"}, WeightCase{0.995f, "1.00"},
                    WeightCase{9.995f, "9.99"}, WeightCase{99.995f, "100.00"}));

// Exact halves round to the even last digit.
INSTANTIATE_TEST_SUITE_P(
    Ties, WeightTest,
    testing::Values(WeightCase{70.125f, "70.12"}, WeightCase{70.375f, "70.38"},
                    WeightCase{-70.125f, "-70.12"}, WeightCase{0.125f, "0.12"},
                    WeightCase{0.375f, "0.38"}, WeightCase{0.625f, "0.62"},
                    WeightCase{0.875f, "0.88"},
                    WeightCase{1048575.625f, "1048575.62"},
                    WeightCase{2097151.875f, "2097151.88"}));

// The sign comes from the sign bit before any rounding, so -0.004f keeps its "-" although its
// hundredths round to 0. 0x1p-149f, the smallest subnormal, has k = 149 and must skip the 32-bit
// shift.
INSTANTIATE_TEST_SUITE_P(
    Signs, WeightTest,
    testing::Values(WeightCase{0.0f, "0.00"}, WeightCase{-0.0f, "-0.00"},
                    WeightCase{-0.004f, "-0.00"}, WeightCase{-0.005f, "-0.00"},
                    WeightCase{0x1p-149f, "0.00"},
                    WeightCase{-0x1p-149f, "-0.00"},
                    WeightCase{std::numeric_limits<float>::infinity(), "+INF"},
                    WeightCase{-std::numeric_limits<float>::infinity(), "-INF"},
                    WeightCase{std::numeric_limits<float>::quiet_NaN(), "+NAN"},
                    WeightCase{-std::numeric_limits<float>::quiet_NaN(),
                               "-NAN"}));

// Up to 10^20 floats are written exactly; from there on digits after the
// 20th become '0', after rounding half to even at the 20th.
INSTANTIATE_TEST_SUITE_P(
    Large, WeightTest,
    testing::Values(
        WeightCase{9999998880994820096.0f, "9999998880994820096.00"},
        WeightCase{9999999980506447872.0f, "9999999980506447872.00"},
        WeightCase{10000001080018075648.0f, "10000001080018075648.00"},
        WeightCase{0x1p64f, "18446744073709551616.00"},
        WeightCase{0x1p66f, "73786976294838206464.00"},
        WeightCase{0x1.fffffep66f, "147573943793583390720.00"},
        WeightCase{1e20f, "100000002004087734270.00"},
        WeightCase{1e30f, "1000000015047466219900000000000.00"},
        WeightCase{1000081436677890899968.0f, "1000081436677890900000.00"},
        WeightCase{FLT_MAX, "340282346638528859810000000000000000000.00"},
        WeightCase{-FLT_MAX, "-340282346638528859810000000000000000000.00"},
        WeightCase{0x1p127f, "170141183460469231730000000000000000000.00"}));

}  // namespace
