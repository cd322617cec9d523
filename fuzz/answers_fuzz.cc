// Fuzz target for the answer readers. An input is a read size (see
// readSizeFrom), three bytes that pick eight reads in turn, and the bytes of
// standard input. Every read must keep the console's promises: a failed
// read leaves its target as it was and fails the console for good with a
// reason; an answer read is one the input could hold and reads back to the
// same value. The same bytes also go to the number readers directly, checked
// against the C library's conversions.
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console.h"
#include "fuzz_support.h"
#include "number_parse.h"
#include "text_input.h"
#include "text_output.h"

namespace {

const char* const kReasons[] = {"end of input", "out of memory"};
// Reasons that go on to show the answer rejected.
const char* const kRejections[] = {"not a number", "too many digits",
                                   "out of range"};

// Whether `quoted` is one answer as a message shows it: between double
// quotes, printable bytes only, with every backslash starting an escape,
// and "..." after it when it was cut.
bool isQuotedAnswer(std::string_view quoted) {
  if (quoted.ends_with("...")) quoted.remove_suffix(3);
  if (quoted.size() < 2 || !quoted.starts_with('"') || !quoted.ends_with('"')) {
    return false;
  }
  quoted = quoted.substr(1, quoted.size() - 2);
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    char c = quoted[i];
    if (c < 0x20 || c >= 0x7f) return false;
    if (c == '"') return false;
    if (c != '\\') continue;
    if (i + 1 == quoted.size()) return false;
    char next = quoted[++i];
    if (next == 'x') {
      auto isHex = [](char h) {
        return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f');
      };
      if (i + 2 >= quoted.size() || !isHex(quoted[i + 1]) ||
          !isHex(quoted[i + 2])) {
        return false;
      }
      i += 2;
    } else if (next != '"' && next != '\\') {
      return false;
    }
  }
  return true;
}

void checkFailure(const Console& console, std::string_view what) {
  const std::string& failure = console.failure();
  std::string head = "cannot read the " + std::string(what) + ": ";
  FUZZ_CHECK(failure.starts_with(head), "failure: %s", failure.c_str());
  std::string_view reason = std::string_view(failure).substr(head.size());
  bool known = reason.starts_with("standard input: ");
  for (const char* r : kReasons) known = known || reason == r;
  for (const char* r : kRejections) {
    std::string_view rest = reason;
    if (rest.starts_with(r)) rest.remove_prefix(std::string_view(r).size());
    known = known || (rest != reason && rest.starts_with(": ") &&
                      isQuotedAnswer(rest.substr(2)));
  }
  FUZZ_CHECK(known, "failure: %s", failure.c_str());
}

// The float's exact decimal value, which must read as the float itself.
std::string exactText(float value) {
  if (std::isinf(value)) return value < 0 ? "-1e39" : "1e39";
  char text[256];
  auto [end, error] = std::to_chars(text, text + sizeof text, value,
                                    std::chars_format::fixed, 149);
  FUZZ_CHECK(error == std::errc(), "to_chars");
  return std::string(text, end);
}

// The same bits, so that a NaN matches itself and -0 does not match +0.
bool sameFloat(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void readAnswers(std::string_view input, std::size_t readSize,
                 std::uint32_t picks) {
  FuzzInput source(input, readSize);
  static MemoryFile screen("screen");
  screen.clear();
  Console console(source.handle(), screen.handle(), true);
  std::string failure;
  for (int i = 0; i < 8; ++i, picks >>= 3) {
    bool ok = true;
    const char* what = "";
    switch (picks % 4) {
      case 0: {
        what = "name";
        const std::string before = "\x01unchanged";
        std::string name = before;
        ok = console.readUpperCasedLine(what, name);
        if (!ok) {
          FUZZ_CHECK(name == before, "a failed line read changed its target");
        } else {
          FUZZ_CHECK(name.find_first_of("\n\r\x1a") == std::string::npos,
                     "a line answer holds a line feed, CR or Ctrl+Z");
        }
        break;
      }
      case 1: {
        what = "sex";
        char sex = '\x7f';
        ok = console.readChar(what, sex);
        if (!ok) FUZZ_CHECK(sex == '\x7f', "a failed character read wrote");
        if (ok) FUZZ_CHECK(sex != '\r' && sex != '\x1a', "byte %d", sex);
        break;
      }
      case 2: {
        what = "age";
        std::int32_t age = 12345;
        ok = console.readInteger(what, age);
        if (!ok) FUZZ_CHECK(age == 12345, "a failed integer read wrote");
        if (ok) {
          IntegerParse again = parseInteger(std::to_string(age));
          FUZZ_CHECK(again.error == NumberError::none && again.value == age,
                     "%d reads back as %d", age, again.value);
        }
        break;
      }
      case 3: {
        what = "weight";
        const float before = 0.125f;
        float weight = before;
        ok = console.readNumber(what, weight);
        if (!ok) {
          FUZZ_CHECK(sameFloat(weight, before), "a failed number read wrote");
        } else {
          FUZZ_CHECK(!std::isnan(weight), "a number read as NaN");
          std::string text = exactText(weight);
          FloatParse again = parseNumber(text);
          FUZZ_CHECK(again.error == NumberError::none &&
                         sameFloat(again.value, weight),
                     "%s reads back as %a", text.c_str(), again.value);
        }
        break;
      }
    }
    if (!failure.empty()) {
      // Once failed, every read fails at once with the first reason.
      FUZZ_CHECK(!ok && console.failure() == failure, "after %s: %s",
                 failure.c_str(), console.failure().c_str());
    } else if (!ok) {
      FUZZ_CHECK(console.answerFailed(), "a read failed without a reason");
      checkFailure(console, what);
      failure = console.failure();
    }
  }
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

void parseIntegerAsTheLibraryDoes(std::string_view text) {
  IntegerParse parsed = parseInteger(text);
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    digits.remove_prefix(1);
  }
  if (!allDigits(digits)) {
    FUZZ_CHECK(parsed.error != NumberError::none && parsed.value == 0,
               "not a number, yet read as %d", parsed.value);
    return;
  }
  if (digits.size() > static_cast<std::size_t>(kMaxDigits)) {
    FUZZ_CHECK(parsed.error == NumberError::tooManyDigits && parsed.value == 0,
               "%zu digits", digits.size());
    return;
  }
  std::string_view library = text[0] == '+' ? text.substr(1) : text;
  std::int32_t value = 0;
  auto [end, error] =
      std::from_chars(library.data(), library.data() + library.size(), value);
  if (error == std::errc::result_out_of_range) {
    FUZZ_CHECK(parsed.error == NumberError::outOfRange && parsed.value == 0,
               "out of range, yet read as %d", parsed.value);
    return;
  }
  FUZZ_CHECK(error == std::errc() && end == library.data() + library.size(),
             "from_chars");
  FUZZ_CHECK(parsed.error == NumberError::none && parsed.value == value,
             "read as %d, the library reads %d", parsed.value, value);
}

// Where the two must agree: the nearest float, ties to even, in the normal
// range and beyond the smallest subnormal. From 2^127 on the reader cuts
// toward zero and strtof rounds, and below 2^-149 the reader gives zero.
void parseNumberAsTheLibraryDoes(std::string_view text) {
  FloatParse parsed = parseNumber(text);
  if (parsed.error != NumberError::none) {
    FUZZ_CHECK(parsed.value == 0, "an error with the value %a", parsed.value);
    return;
  }
  FUZZ_CHECK(text.find_first_not_of("+-0123456789.eE") == std::string::npos,
             "read a number from more than digits, signs, '.' and 'e'");
  std::string terminated(text);
  char* end = nullptr;
  float library = std::strtof(terminated.c_str(), &end);
  FUZZ_CHECK(end == terminated.c_str() + terminated.size(),
             "strtof stops early in a number the reader took whole");
  float magnitude = std::fabs(library), got = std::fabs(parsed.value);
  FUZZ_CHECK(std::signbit(library) == std::signbit(parsed.value), "sign");
  if (std::isinf(library)) {
    FUZZ_CHECK(std::isinf(got) || got == FLT_MAX, "%a beyond the floats",
               parsed.value);
  } else if (magnitude > 0x1p127f) {
    FUZZ_CHECK(got == magnitude || got == std::nextafter(magnitude, 0.0f),
               "%a for %a", parsed.value, library);
  } else if (magnitude <= 0x1p-149f) {
    FUZZ_CHECK(got == magnitude || got == 0.0f, "%a for %a", parsed.value,
               library);
  } else {
    FUZZ_CHECK(sameFloat(parsed.value, library), "%a, strtof gives %a",
               parsed.value, library);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 4) return 0;
  std::size_t readSize = readSizeFrom(data[0]);
  std::uint32_t picks = data[1] | data[2] << 8 | std::uint32_t{data[3]} << 16;
  std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);
  readAnswers(input, readSize, picks);
  parseIntegerAsTheLibraryDoes(input);
  parseNumberAsTheLibraryDoes(input);
  return 0;
}
