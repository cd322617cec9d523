#include "number_parse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/quick_input.h"
#include "support/texts.h"
#include "weight_format.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct IntegerCase {
  std::string text;
  std::int32_t value;
  NumberError error;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << '"' << c.text.substr(0, 40) << (c.text.size() > 40 ? "...\"" : "\"")
      << " (" << c.text.size() << " chars)";
}

class IntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTest, Reads) {
  const IntegerCase& c = GetParam();
  IntegerParse got = parseInteger(c.text);
  EXPECT_EQ(got.error, c.error);
  EXPECT_EQ(got.value, c.value);
}

std::string zeros(int n) { return std::string(n, '0'); }

INSTANTIATE_TEST_SUITE_P(
    Syntax, IntegerTest,
    testing::Values(IntegerCase{"0", 0, NumberError::none},
                    IntegerCase{"-0", 0, NumberError::none},
                    IntegerCase{"+5", 5, NumberError::none},
                    IntegerCase{"-5", -5, NumberError::none},
                    IntegerCase{"007", 7, NumberError::none},
                    IntegerCase{"", 0, NumberError::notANumber},
                    IntegerCase{"+", 0, NumberError::notANumber},
                    IntegerCase{"-", 0, NumberError::notANumber},
                    IntegerCase{"12x", 0, NumberError::notANumber},
                    IntegerCase{"+-1", 0, NumberError::notANumber},
                    IntegerCase{"1 2", 0, NumberError::notANumber},
                    IntegerCase{"x", 0, NumberError::notANumber}));

INSTANTIATE_TEST_SUITE_P(
    Range, IntegerTest,
    testing::Values(
        IntegerCase{"2147483647", kMax, NumberError::none},
        IntegerCase{"-2147483648", kMin, NumberError::none},
        IntegerCase{"+0000000002147483647", kMax, NumberError::none},
        IntegerCase{"2147483648", 0, NumberError::outOfRange},
        IntegerCase{"-2147483649", 0, NumberError::outOfRange},
        // Values that wrap to small ones in 32 or 64 bits.
        IntegerCase{"4294967297", 0, NumberError::outOfRange},
        IntegerCase{"-4294967295", 0, NumberError::outOfRange},
        IntegerCase{"18446744073709551617", 0, NumberError::outOfRange},
        IntegerCase{"9223372036854775808", 0, NumberError::outOfRange},
        IntegerCase{"10000000000", 0, NumberError::outOfRange}));

INSTANTIATE_TEST_SUITE_P(
    DigitLimit, IntegerTest,
    testing::Values(
        IntegerCase{zeros(kMaxDigits), 0, NumberError::none},
        IntegerCase{"-" + zeros(kMaxDigits - 2) + "42", -42, NumberError::none},
        IntegerCase{zeros(kMaxDigits + 1), 0, NumberError::tooManyDigits},
        IntegerCase{"+" + zeros(kMaxDigits) + "1", 0,
                    NumberError::tooManyDigits},
        IntegerCase{std::string(kMaxDigits, '9'), 0, NumberError::outOfRange},
        IntegerCase{std::string(kMaxDigits + 1, '9'), 0,
                    NumberError::tooManyDigits}));

struct NumberCase {
  std::string text;
  float value;
  NumberError error = NumberError::none;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << '"' << c.text.substr(0, 60) << (c.text.size() > 60 ? "...\"" : "\"")
      << " (" << c.text.size() << " chars)";
}

// Bits, so that -0 differs from +0 and nothing is compared loosely.
std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

class NumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, Reads) {
  const NumberCase& c = GetParam();
  FloatParse got = parseNumber(c.text);
  EXPECT_EQ(got.error, c.error);
  EXPECT_EQ(bitsOf(got.value), bitsOf(c.value))
      << std::hexfloat << got.value << " instead of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, NumberTest,
    testing::Values(NumberCase{"72", 72}, NumberCase{"+72", 72},
                    NumberCase{"-72", -72}, NumberCase{"007", 7},
                    NumberCase{"55.5", 55.5f}, NumberCase{".5", 0.5f},
                    NumberCase{"5.", 5}, NumberCase{"-.5", -0.5f},
                    NumberCase{"1e3", 1000}, NumberCase{"1E3", 1000},
                    NumberCase{"1e+3", 1000}, NumberCase{"1e0003", 1000},
                    NumberCase{"2.5e-1", 0.25f}, NumberCase{".5e1", 5},
                    NumberCase{"5.e1", 50}, NumberCase{"0.1", 0x1.99999ap-4f},
                    NumberCase{"-0.004", -0x1.0624dep-8f},
                    NumberCase{"123.45", 0x1.edccccp+6f},
                    NumberCase{"70.125", 70.125f},
                    NumberCase{"1e-3", 0x1.0624dep-10f},
                    NumberCase{"1e-10", 0x1.b7cdfep-34f}));

// Just off a tie by less than the last bit the arithmetic keeps, so only
// the remainder tells it from the tie.
INSTANTIATE_TEST_SUITE_P(
    NearTies, NumberTest,
    testing::Values(NumberCase{"8388608.5000001", 8388609.0f},
                    NumberCase{"8388608.4999999", 8388608.0f},
                    NumberCase{"8388609.4999999", 8388609.0f},
                    NumberCase{"0.50000002980232239", 0x1.000002p-1f},
                    NumberCase{"0.50000002980232238", 0.5f},
                    NumberCase{"1.00000005960464478", 0x1.000002p+0f},
                    NumberCase{"1.00000005960464477", 1.0f}));

// Digits times 10^10 to 10^13 that land closer to a half-way point between
// two floats than the digits' own value, for each power one just below such
// a point and one just above: a power of ten off by one rounds them the
// other way.
INSTANTIATE_TEST_SUITE_P(
    PowersOfTenNearTies, NumberTest,
    testing::Values(NumberCase{"1719e10", 0x1.f44b7ap+43f},
                    NumberCase{"1353e10", 0x1.89c65cp+43f},
                    NumberCase{"18059e11", 0x1.9a9d36p+50f},
                    NumberCase{"2421e11", 0x1.b8609ap+47f},
                    NumberCase{"262175e12", 0x1.d1b762p+57f},
                    NumberCase{"80245e12", 0x1.1d1668p+56f},
                    NumberCase{"1297887e13", 0x1.683c6ap+63f},
                    NumberCase{"1513997e13", 0x1.a437f6p+63f}));

// 16384 plus a fraction of its step, 2^-9, that has one or two decimals,
// too many digits for the short path: what follows the step's last bit
// is the digit that decides and at most one more. 7.1 and 7.05 steps go
// down to 7, 7.7 up to 8, 2.5 and 3.5 to the even step, 2.54 up to 3 and
// 2.45 down to 2.
INSTANTIATE_TEST_SUITE_P(
    FewDigitsPastTheStep, NumberTest,
    testing::Values(NumberCase{"16384.0138671875", 0x1.00000ep+14f},
                    NumberCase{"16384.01376953125", 0x1.00000ep+14f},
                    NumberCase{"16384.0150390625", 0x1.000010p+14f},
                    NumberCase{"16384.0048828125", 0x1.000004p+14f},
                    NumberCase{"16384.0068359375", 0x1.000008p+14f},
                    NumberCase{"16384.0049609375", 0x1.000006p+14f},
                    NumberCase{"16384.00478515625", 0x1.000004p+14f}));

// Seven digits and fewer take a path of their own; eight do not.
INSTANTIATE_TEST_SUITE_P(
    TypedLengths, NumberTest,
    testing::Values(NumberCase{"9999999", 9999999.0f},
                    NumberCase{"999999.9", 0x1.e847fcp+19f},
                    NumberCase{".0000001", 0x1.ad7f2ap-24f},
                    NumberCase{"0.0000001", 0x1.ad7f2ap-24f},
                    NumberCase{"16777217", 16777216.0f},
                    NumberCase{"16777219", 16777220.0f},
                    NumberCase{"+7.", 7.0f}, NumberCase{"-.5", -0.5f},
                    NumberCase{"0000000.5", 0.5f}));

INSTANTIATE_TEST_SUITE_P(SignedZero, NumberTest,
                         testing::Values(NumberCase{"0", 0.0f},
                                         NumberCase{"+0", 0.0f},
                                         NumberCase{"-0", -0.0f},
                                         NumberCase{"-0.000e5", -0.0f},
                                         NumberCase{"0e99999999999", 0.0f},
                                         NumberCase{"-.0e-99999", -0.0f},
                                         NumberCase{"-1e-50", -0.0f}));

INSTANTIATE_TEST_SUITE_P(
    Rejected, NumberTest,
    testing::Values(NumberCase{"", 0, NumberError::notANumber},
                    NumberCase{"+", 0, NumberError::notANumber},
                    NumberCase{"-", 0, NumberError::notANumber},
                    NumberCase{".", 0, NumberError::notANumber},
                    NumberCase{"-.", 0, NumberError::notANumber},
                    NumberCase{".e5", 0, NumberError::notANumber},
                    NumberCase{"e5", 0, NumberError::notANumber},
                    NumberCase{"5e", 0, NumberError::notANumber},
                    NumberCase{"5e+", 0, NumberError::notANumber},
                    NumberCase{"5E-", 0, NumberError::notANumber},
                    NumberCase{"5.e", 0, NumberError::notANumber},
                    NumberCase{"1.2.3", 0, NumberError::notANumber},
                    NumberCase{"1e5.5", 0, NumberError::notANumber},
                    NumberCase{"1e5e5", 0, NumberError::notANumber},
                    NumberCase{"--5", 0, NumberError::notANumber},
                    NumberCase{"5-", 0, NumberError::notANumber},
                    NumberCase{"1e+-5", 0, NumberError::notANumber}));

// Short answers near the ends of the float range, where the answer rules
// differ from ordinary rounding.
INSTANTIATE_TEST_SUITE_P(
    RangeEnds, NumberTest,
    testing::Values(NumberCase{"1e39", kInf}, NumberCase{"-1e39", -kInf},
                    NumberCase{"3.4028235e38", FLT_MAX},
                    NumberCase{"3.40282357e38", FLT_MAX},
                    NumberCase{"-3.4028236692e38", -FLT_MAX},
                    NumberCase{"3.4028236693e38", kInf},
                    NumberCase{"1.4e-45", 0.0f}, NumberCase{"-1.4e-45", -0.0f},
                    NumberCase{"1.5e-45", 0x1p-149f},
                    NumberCase{"2.1e-45", 0x1p-149f},
                    NumberCase{"2.2e-45", 0x1p-148f}));

// Huge and tiny exponents, which must saturate rather than wrap.
INSTANTIATE_TEST_SUITE_P(
    Exponents, NumberTest,
    testing::Values(NumberCase{"1e2147483648", kInf},
                    NumberCase{"1e4294967296", kInf},
                    NumberCase{"1e-4294967296", 0.0f},
                    NumberCase{"-1e" + std::string(5000, '9'), -kInf},
                    NumberCase{"1e-" + std::string(5000, '9'), 0.0f},
                    NumberCase{"0." + zeros(5000) + "1e5001", 1.0f},
                    NumberCase{"1" + zeros(5000) + "e-5000", 1.0f},
                    NumberCase{"1" + zeros(4990) + "e-4952", 1e38f},
                    NumberCase{"14" + zeros(4000) + "e-4046", 0.0f},
                    NumberCase{"15" + zeros(4000) + "e-4046", 0x1p-149f}));

INSTANTIATE_TEST_SUITE_P(
    DigitLimit, NumberTest,
    testing::Values(
        NumberCase{"-0." + zeros(kMaxDigits - 1), -0.0f},
        NumberCase{"0." + zeros(kMaxDigits), 0, NumberError::tooManyDigits},
        NumberCase{"1" + zeros(kMaxDigits - 1), kInf},
        NumberCase{"1" + zeros(kMaxDigits), 0, NumberError::tooManyDigits},
        NumberCase{"." + zeros(kMaxDigits - 2) + "1e1", 0.0f},
        NumberCase{"." + zeros(kMaxDigits - 1) + "1e1", 0,
                   NumberError::tooManyDigits},
        NumberCase{"1e" + zeros(kMaxDigits - 2) + "1", 10},
        NumberCase{"1e-" + zeros(kMaxDigits - 1) + "1", 0,
                   NumberError::tooManyDigits},
        NumberCase{"1.5e" + zeros(kMaxDigits - 2), 1.5f},
        NumberCase{"1.5e" + zeros(kMaxDigits - 1), 0,
                   NumberError::tooManyDigits}));

// A decimal that is exactly a rounding boundary (or close to one), with the
// float for it, for a value just above it and for a value just below it.
struct Boundary {
  const char* text;
  float at;
  float above;
  float below;
};

void PrintTo(const Boundary& b, std::ostream* os) { *os << b.text; }

// Nudges `text` up or down by far less than any float step: a 1 after
// `width` zeros beyond its last digit, or one unit less in its last digit
// followed by width + 1 nines.
std::string nudged(const std::string& text, bool up, int width) {
  std::size_t e = text.find_first_of("eE");
  std::string mantissa = text.substr(0, e);
  std::string exponent = e == std::string::npos ? "" : text.substr(e);
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  if (up) return mantissa + zeros(width) + "1" + exponent;
  for (std::size_t i = mantissa.size(); i-- > 0;) {
    if (mantissa[i] == '.') continue;
    if (mantissa[i] != '0') {
      --mantissa[i];
      break;
    }
    mantissa[i] = '9';
  }
  return mantissa + std::string(width + 1, '9') + exponent;
}

int digitCount(const std::string& text) {
  int digits = 0;
  for (char c : text) digits += c >= '0' && c <= '9';
  return digits;
}

// Pads the fraction with zeros to exactly kMaxDigits digits in all.
std::string padded(const std::string& text) {
  std::size_t e = text.find_first_of("eE");
  std::string mantissa = text.substr(0, e);
  std::string exponent = e == std::string::npos ? "" : text.substr(e);
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  return mantissa + zeros(kMaxDigits - digitCount(text)) + exponent;
}

class BoundaryTest : public testing::TestWithParam<Boundary> {};

TEST_P(BoundaryTest, ShortNudges) {
  const Boundary& b = GetParam();
  std::string text = b.text;
  EXPECT_EQ(bitsOf(parseNumber(text).value), bitsOf(b.at)) << text;
  EXPECT_EQ(bitsOf(parseNumber(nudged(text, true, 0)).value), bitsOf(b.above));
  EXPECT_EQ(bitsOf(parseNumber(nudged(text, false, 0)).value), bitsOf(b.below));
  EXPECT_EQ(bitsOf(parseNumber("-" + text).value), bitsOf(-b.at));
}

// The deciding digit is the very last one an answer may have.
TEST_P(BoundaryTest, NudgesAtTheDigitLimit) {
  const Boundary& b = GetParam();
  std::string text = b.text;
  int width = kMaxDigits - digitCount(text) - 1;
  for (const auto& [answer, value] :
       {std::pair{padded(text), b.at},
        std::pair{nudged(text, true, width), b.above},
        std::pair{nudged(text, false, width), b.below}}) {
    FloatParse got = parseNumber(answer);
    EXPECT_EQ(got.error, NumberError::none);
    EXPECT_EQ(bitsOf(got.value), bitsOf(value))
        << std::hexfloat << got.value << " instead of " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Top, BoundaryTest,
    testing::Values(
        // 2^128
        Boundary{"340282366920938463463374607431768211456", kInf, kInf,
                 FLT_MAX},
        // FLT_MAX plus half a step: still cut down to FLT_MAX.
        Boundary{"340282356779733661637539395458142568448", FLT_MAX, FLT_MAX,
                 FLT_MAX},
        Boundary{"340282346638528859811704183484516925440", FLT_MAX, FLT_MAX,
                 0x1.fffffcp+127f},
        // 2^127 + 2^104, the float above 2^127: below it is cut to 2^127.
        Boundary{"170141203742878835383357727663135391744", 0x1.000002p+127f,
                 0x1.000002p+127f, 0x1p+127f},
        // 2^127: just below it rounds to nearest again.
        Boundary{"170141183460469231731687303715884105728", 0x1p+127f,
                 0x1p+127f, 0x1p+127f},
        // Half-way below 2^127: ties to even.
        Boundary{"170141178389866830818769697729071284224", 0x1p+127f,
                 0x1p+127f, 0x1.fffffep+126f}));

INSTANTIATE_TEST_SUITE_P(
    Bottom, BoundaryTest,
    testing::Values(
        // 2^-149, the smallest subnormal; anything below is zero.
        Boundary{"1.40129846432481707092372958328991613128026194187651577175706"
                 "828388979108268586060148663818836212158203125e-45",
                 0x1p-149f, 0x1p-149f, 0.0f},
        // 2^-150
        Boundary{"7.00649232162408535461864791644958065640130970938257885878534"
                 "141944895541342930300743319094181060791015625e-46",
                 0.0f, 0.0f, 0.0f},
        // Half-way between the two smallest subnormals, and the next.
        Boundary{"2.10194769648722560638559437493487419692039291281477365763560"
                 "2425834686624028790902229957282543182373046875e-45",
                 0x1p-148f, 0x1p-148f, 0x1p-149f},
        Boundary{"3.50324616081204267730932395822479032820065485469128942939267"
                 "0709724477706714651503716595470905303955078125e-45",
                 0x1p-148f, 0x1.8p-148f, 0x1p-148f},
        // Half-way between the largest subnormal and the smallest normal.
        Boundary{"1.17549428075736429172788299103576651332285899275899042768296"
                 "31184250030649651730385585324256680905818939208984375e-38",
                 0x1p-126f, 0x1p-126f, 0x1.fffffcp-127f},
        // 2^-126
        Boundary{"1.17549435082228750796873653722224567781866555677208752150875"
                 "17062784172594547271728515625e-38",
                 0x1p-126f, 0x1p-126f, 0x1p-126f},
        // Half-way points just above 2^-126.
        Boundary{"1.17549442088721072420959008340872484231447212078518461533454"
                 "02941318314539442813071445925743319094181060791015625e-38",
                 0x1p-126f, 0x1.000002p-126f, 0x1p-126f},
        Boundary{"1.17549456101705715669129717578168317130608524881137880298611"
                 "74698386598429233895757306527229957282543182373046875e-38",
                 0x1.000004p-126f, 0x1.000004p-126f, 0x1.000002p-126f}));

INSTANTIATE_TEST_SUITE_P(
    Middle, BoundaryTest,
    testing::Values(
        // 1 + 2^-24 and 1 + 3 * 2^-24: ties on either side of an odd step.
        Boundary{"1.000000059604644775390625", 1.0f, 0x1.000002p+0f, 1.0f},
        Boundary{"1.000000178813934326171875", 0x1.000004p+0f, 0x1.000004p+0f,
                 0x1.000002p+0f},
        Boundary{"16777217", 16777216.0f, 16777218.0f, 16777216.0f},
        Boundary{"16777219", 16777220.0f, 16777220.0f, 16777218.0f},
        Boundary{"8388608.5", 8388608.0f, 8388609.0f, 8388608.0f},
        Boundary{"8388609.5", 8388610.0f, 8388610.0f, 8388609.0f},
        // 0.1f exactly, then half-way above and below it.
        Boundary{"0.100000001490116119384765625", 0x1.99999ap-4f,
                 0x1.99999ap-4f, 0x1.99999ap-4f},
        Boundary{"0.1000000052154064178466796875", 0x1.99999cp-4f,
                 0x1.99999cp-4f, 0x1.99999ap-4f},
        Boundary{"0.0999999977648258209228515625", 0x1.999998p-4f,
                 0x1.99999ap-4f, 0x1.999998p-4f}));

// What the quick reads take straight from the buffer, and what they leave to
// the answer readers. Whatever they take must read as the general readers
// read the same answer.
struct QuickCase {
  const char* input;
  std::size_t length;  // 0: left to the readers
};

std::string answerIn(std::string_view input, std::size_t length) {
  std::string answer;
  for (char c : input.substr(0, length)) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' &&
        c != '\r') {
      answer += c;
    }
  }
  return answer;
}

// The last rows: the bytes either side of tab to carriage return are no
// white space, and an answer that reaches the end of the input may go on in
// the next read.
TEST(QuickNumber, TakesAnswersThatEndInTheBuffer) {
  const QuickCase cases[] = {
      {"61.5\n", 4},
      {"72\n", 2},
      {"-0.25\n", 5},
      {"+7 x", 2},
      {"-12.34\n", 6},
      {"+12.34\n", 6},
      {".5\n", 2},
      {"5.\n", 2},
      {"-0\n", 2},
      {" \t\n\v\f\r8\n", 7},
      {"1234567\n", 7},
      {"1.234567\n", 8},
      {"0000001\n", 7},
      {"5x", 1},
      {"5-", 1},
      {"9999999\n", 7},
      {"12345678\n", 8},
      {"0.0000001\n", 9},
      {"5e1\n", 3},
      {"5E1\n", 3},
      {"6.15e1\n", 6},
      {"7.25e+1\n", 7},
      {"-2.5E-3\n", 7},
      {"1e10\n", 4},
      {"5.5.5\n", 3},
      {"5..\n", 2},
      {"1x.55\n", 1},
      {" 12.x5\n", 4},
      {"1e5x\n", 3},
      // Beyond the exact product or quotient: the general parse.
      {"16777217\n", 8},
      {"1e11\n", 4},
      {"1e-11\n", 5},
      {"123456789012345678901234567890\n", 30},
      {"1e99999999999\n", 13},
      // An exponent that fills 64 bits, before the sign is applied.
      {"-.5e-9223372036854775808\n", 24},
      {"3.4028235e38\n", 12},
      // Left to the readers: no number, white space after the sign, or the
      // end of the input.
      {"61.5", 0},
      {"  ", 0},
      {"", 0},
      {"- 5\n", 0},
      {"+-5\n", 0},
      {".\n", 0},
      {"-\n", 0},
      {"5e\n", 0},
      {"5e+\n", 0},
      {"x\n", 0},
      {"\b5\n", 0},
      {"\0165\n", 0},
      {"a1.23\n", 0},
      {"5e1", 0},
  };
  for (const QuickCase& c : cases) {
    SCOPED_TRACE(c.input);
    QuickParse<float> quick = quickNumber(QuickInput(c.input).view());
    EXPECT_EQ(quick.length, c.length);
    if (quick.length == 0) continue;
    FloatParse general = parseNumber(answerIn(c.input, quick.length));
    EXPECT_EQ(general.error, NumberError::none);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(quick.value),
              std::bit_cast<std::uint32_t>(general.value));
  }
}

// No buffered input holds more digits than a number may have, but a quick
// read given one leaves it to the readers, which say so.
TEST(QuickReads, LeaveAnAnswerOfTooManyDigits) {
  const std::string digits(kMaxDigits + 1, '7');
  EXPECT_EQ(quickNumber(QuickInput(digits + "\n").view()).length, 0u);
  EXPECT_EQ(quickNumber(QuickInput("1." + digits + "e1\n").view()).length, 0u);
  EXPECT_EQ(quickInteger(QuickInput(digits + "\n").view()).length, 0u);
  EXPECT_EQ(quickNumber(QuickInput(digits.substr(1) + "\n").view()).length,
            static_cast<std::size_t>(kMaxDigits));
}

// An answer that the input's end cuts may go on in the next read; one that
// is no number, or has white space after its sign, may not.
TEST(QuickReads, SayWhetherTheAnswerMayGoOn) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},       {"  \n ", true}, {"-", true},      {"+ ", false},
      {"61", true},     {"61.", true},   {"61.5", true},   {"5e", true},
      {"5e-", true},    {"5e1", true},   {"5e\n", false},  {"x", false},
      {"- 5\n", false}, {".\n", false},  {"61.5\n", false}};
  for (const auto& [input, goesOn] : cases) {
    SCOPED_TRACE(input);
    const QuickParse<float> number = quickNumber(QuickInput(input).view());
    EXPECT_EQ(number.goesOn, goesOn);
    const std::string_view text(input);
    if (text.find_first_of(".e") != std::string_view::npos) continue;
    const QuickParse<std::int32_t> integer =
        quickInteger(QuickInput(input).view());
    EXPECT_EQ(integer.goesOn, goesOn);
  }
}

TEST(QuickInteger, TakesAnswersThatEndInTheBuffer) {
  const QuickCase cases[] = {
      {"20\n", 2},
      {"-5\n", 2},
      {"-42\n", 3},
      {"+42\n", 3},
      {"+5 years", 2},
      {"007\n", 3},
      {"-0\n", 2},
      {"\n\n 42\n", 5},
      {"999999999\n", 9},
      {"-999999999\n", 10},
      {"1.5\n", 1},
      {"0x1A\n", 1},
      // Ten digits and more: the general parse.
      {"1000000000\n", 10},
      {"2147483647\n", 10},
      {"-2147483648\n", 11},
      {"+0000000000042\n", 14},
      // Left to the readers: out of range, no number, white space after the
      // sign, or the end of the input.
      {"2147483648\n", 0},
      {"-2147483649\n", 0},
      {"20", 0},
      {"  ", 0},
      {"", 0},
      {"- 5\n", 0},
      {"+-5\n", 0},
      {"-\n", 0},
      {"x\n", 0},
  };
  for (const QuickCase& c : cases) {
    SCOPED_TRACE(c.input);
    QuickParse<std::int32_t> quick = quickInteger(QuickInput(c.input).view());
    EXPECT_EQ(quick.length, c.length);
    if (quick.length == 0) continue;
    IntegerParse general = parseInteger(answerIn(c.input, quick.length));
    EXPECT_EQ(general.error, NumberError::none);
    EXPECT_EQ(quick.value, general.value);
  }
}

}  // namespace
