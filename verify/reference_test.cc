// A fixed sample of the full checks in verify_weight_all and
// verify_decimal, small enough for every test run.
#include "reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "generated_answers.h"
#include "number_parse.h"
#include "support/texts.h"
#include "weight_format.h"

namespace {

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// SplitMix64, for a sample that is the same on every run.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

void expectWeightsMatch(std::uint32_t bits) {
  float weight = std::bit_cast<float>(bits);
  EXPECT_EQ(weightText(weight), referenceWeight(weight))
      << "bits " << std::hex << bits;
}

void expectNumbersMatch(const std::string& answer) {
  FloatParse got = parseNumber(answer);
  FloatParse want = referenceNumber(answer);
  EXPECT_EQ(got.error, want.error) << answer.substr(0, 100);
  EXPECT_EQ(bitsOf(got.value), bitsOf(want.value))
      << answer.substr(0, 100) << " (" << answer.size()
      << " chars): " << std::hexfloat << got.value << " instead of "
      << want.value;
}

TEST(WeightMatchesReference, EveryExponent) {
  std::vector<std::uint32_t> fractions = {
      0, 1, 2, 3, 0x400000, 0x200001, 0x7ffffe, 0x7fffff};
  for (std::uint64_t i = 0; i < 24; ++i) {
    fractions.push_back(static_cast<std::uint32_t>(mix(i)) & 0x7fffffu);
  }
  for (std::uint32_t field = 0; field < 255; ++field) {
    for (std::uint32_t fraction : fractions) {
      for (std::uint32_t sign : {0u, 0x80000000u}) {
        expectWeightsMatch(sign | field << 23 | fraction);
      }
    }
  }
  expectWeightsMatch(0x7f800000u);
  expectWeightsMatch(0xff800000u);
}

// Every pattern near the places where the text changes its form: 10^19,
// 2^64 and 10^20, the largest floats, and the weights whose hundredths are
// near a half.
TEST(WeightMatchesReference, Boundaries) {
  for (float center : {1e19f, 0x1p64f, 1e20f, FLT_MAX, 0.005f, 0.125f, 70.125f,
                       99.995f, 1048575.625f, 8388607.5f}) {
    std::uint32_t bits = bitsOf(center);
    for (std::uint32_t b = bits - 256; b <= bits && b <= 0x7f7fffffu; ++b) {
      expectWeightsMatch(b);
    }
    for (std::uint32_t b = bits; b < bits + 256 && b <= 0x7f800000u; ++b) {
      expectWeightsMatch(b);
    }
  }
}

TEST(WeightMatchesReference, RandomPatterns) {
  for (std::uint64_t i = 0; i < 300000; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(mix(i ^ 0xabcdef));
    if ((bits & 0x7f800000u) == 0x7f800000u && (bits & 0x7fffffu) != 0) {
      continue;  // NaN
    }
    expectWeightsMatch(bits);
  }
}

// The exact decimal of every kind of float and of the half-way point above
// it, as typed, and nudged by far less than a step either way.
TEST(NumberMatchesReference, EveryExponent) {
  for (std::uint32_t field = 0; field < 255; ++field) {
    for (std::uint32_t fraction :
         {0u, 1u, 0x7fffffu,
          static_cast<std::uint32_t>(mix(field)) & 0x7fffffu}) {
      std::uint64_t m = field == 0 ? fraction : fraction | 0x800000u;
      int e = field == 0 ? -149 : static_cast<int>(field) - 150;
      if (m == 0) continue;
      for (const std::string& text :
           {exactDecimal(m, e), exactDecimal(2 * m + 1, e - 1)}) {
        std::size_t cut = text.find('e');
        std::string mantissa = text.substr(0, cut);
        if (mantissa.find('.') == std::string::npos) mantissa += '.';
        expectNumbersMatch(text);
        expectNumbersMatch("-" + text);
        expectNumbersMatch(mantissa + "0001" + text.substr(cut));
        expectNumbersMatch(mantissa.substr(0, 9) + text.substr(cut));
      }
    }
  }
}

TEST(ExactDecimal, WritesTheWholeValue) {
  struct Case {
    std::uint64_t m;
    int e;
    const char* text;
  } cases[] = {
      {1, 0, "1e0"},
      {3, -1, "1.5e0"},
      {1, -2, "2.5e-1"},
      {5, 3, "4e1"},
      // A significand wider than 32 bits under a negative exponent.
      {0x100000001u, -1, "2.1474836485e9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exactDecimal(c.m, c.e), c.text) << c.m << " * 2^" << c.e;
  }
}

// In blocks, so that a parallel test run spreads them over the cores.
class GeneratedAnswers : public testing::TestWithParam<int> {};

TEST_P(GeneratedAnswers, MatchReference) {
  constexpr std::uint64_t kBlock = 4000;
  std::uint64_t begin = static_cast<std::uint64_t>(GetParam()) * kBlock;
  for (std::uint64_t i = begin; i < begin + kBlock; ++i) {
    expectNumbersMatch(generatedAnswer(i));
  }
}

INSTANTIATE_TEST_SUITE_P(NumberMatchesReference, GeneratedAnswers,
                         testing::Range(0, 8));

}  // namespace
