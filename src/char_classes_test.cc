#include "char_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "text_input.h"

namespace {

// Each class with its characters spelled out, one by one.
struct ClassCase {
  const char* name;
  bool (*inClass)(char);
  std::string_view members;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class CharClassTest : public testing::TestWithParam<ClassCase> {};

// Every byte, 0x80 on included (negative where char is signed), is in the
// class exactly when it is spelled out.
TEST_P(CharClassTest, HoldsTheCharactersSpelledOutAndNoOther) {
  const ClassCase& c = GetParam();
  for (int byte = 0; byte <= 0xff; ++byte) {
    const char character = static_cast<char>(byte);
    const bool member = c.members.find(character) != std::string_view::npos;
    EXPECT_EQ(c.inClass(character), member) << "byte " << byte;
  }
}

// The general scan of an answer passes the end of input as a char, byte
// 0xff.
TEST_P(CharClassTest, DoesNotHoldTheEndOfInputAsAChar) {
  EXPECT_FALSE(GetParam().inClass(static_cast<char>(TextInput::kEnd)));
}

INSTANTIATE_TEST_SUITE_P(
    Classes, CharClassTest,
    testing::Values(ClassCase{"digit", char_classes::isDigit, "0123456789"},
                    ClassCase{"white space", char_classes::isSpace,
                              " \t\n\v\f\r"},
                    ClassCase{"lower-case letter", char_classes::isLower,
                              "abcdefghijklmnopqrstuvwxyz"}));

TEST(UpperCasedTest, MakesEachLowerCaseLetterItsCapitalAndKeepsAnyOtherByte) {
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int byte = 0; byte <= 0xff; ++byte) {
    const char character = static_cast<char>(byte);
    const std::size_t letter = kLower.find(character);
    const char expected =
        letter == std::string_view::npos ? character : kUpper[letter];
    EXPECT_EQ(char_classes::upperCased(character), expected) << "byte " << byte;
  }
}

// Every byte at every place of a word, among bytes that are letters of
// both cases, a zero and bytes past ASCII: a word holds a zero byte, and
// is upper-cased, exactly as its bytes one by one are.
TEST(WordTest, TakesEachByteAsItsCharacterIsTaken) {
  const char others[] = {'a', 'Z', '\0', '\xe1', 'q', '{', '@', '\x7f'};
  for (int byte = 0; byte <= 0xff; ++byte) {
    for (std::size_t at = 0; at < 8; ++at) {
      for (char other : others) {
        char bytes[8];
        std::memset(bytes, other, sizeof bytes);
        bytes[at] = static_cast<char>(byte);
        const char_classes::Word word = char_classes::loadWord(bytes);
        const bool zero = std::memchr(bytes, 0, sizeof bytes) != nullptr;
        EXPECT_EQ(char_classes::anyZero(word), zero) << byte << " at " << at;
        char upper[8];
        char_classes::storeWord(upper, char_classes::upperCasedWord(word));
        for (std::size_t i = 0; i < 8; ++i) {
          EXPECT_EQ(upper[i], char_classes::upperCased(bytes[i]))
              << byte << " at " << at << ", byte " << i;
        }
      }
    }
  }
}

}  // namespace
