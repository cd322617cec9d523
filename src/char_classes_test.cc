#include "char_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// `text` with a to z upper-cased up to its first zero byte, a byte at a
// time against the alphabets spelled out.
std::string upperCasedText(std::string text) {
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (char& c : text) {
    if (c == '\0') break;
    const std::size_t letter = kLower.find(c);
    if (letter != std::string_view::npos) c = kUpper[letter];
  }
  return text;
}

// The text copied in place and into storage of its own size, where a
// write past it is caught under the address sanitizer.
void checkCopyUpperCased(const std::string& text) {
  const std::string want = upperCasedText(text);
  std::string inPlace = text;
  char_classes::copyUpperCased(inPlace.data(), inPlace.size(), inPlace.data());
  EXPECT_EQ(inPlace, want) << testing::PrintToString(text);
  std::vector<char> apart(text.size());
  char_classes::copyUpperCased(text.data(), text.size(), apart.data());
  EXPECT_EQ(std::string(apart.begin(), apart.end()), want)
      << testing::PrintToString(text);
}

TEST(CopyUpperCasedTest, OnlyLettersAToZUpToTheFirstZeroByte) {
  const std::string texts[] = {
      "Ann Lee",
      "az{`@[AZ",
      "\xe9t\xe9",
      std::string("ab\0cd", 5),
      "",
      "a much longer name than before",
      std::string("abcdefghij\0klmnop", 17),
  };
  for (const std::string& text : texts) checkCopyUpperCased(text);
}

// Every byte value at every place of texts of one to past three words,
// with a zero byte at, before and after it.
TEST(CopyUpperCasedTest, EveryByteEverywhere) {
  for (std::size_t size : {1, 7, 8, 9, 15, 16, 19, 25}) {
    for (int byte = 0; byte <= 0xff; ++byte) {
      for (std::size_t at = 0; at < size; ++at) {
        for (std::size_t zero : {std::size_t{3}, at, size}) {
          std::string text(size, 'q');
          text[at] = static_cast<char>(byte);
          if (zero < size) text[zero] = '\0';
          checkCopyUpperCased(text);
        }
      }
    }
  }
}

}  // namespace
