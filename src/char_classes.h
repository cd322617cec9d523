// The classes of characters that the answer readers share: digits, white
// space, and the lower-case letters with their upper case. Each class is
// the ASCII characters named below whatever the locale, which the C
// library's <cctype> would follow. A byte outside ASCII is in no class.
#ifndef STUDREC_CHAR_CLASSES_H_
#define STUDREC_CHAR_CLASSES_H_

#include <cstdint>

namespace char_classes {

// '0' to '9'.
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What a digit is worth; above 9 for every other character, so that one
// comparison tells a digit.
constexpr unsigned digitValue(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// Blank, and tab, line feed, vertical tab, form feed and carriage return,
// which follow each other in the code: one test of a bit for the characters
// up to the blank, and one comparison for all the others.
constexpr bool isSpace(char c) {
  constexpr std::uint64_t kSpaces = std::uint64_t{1} << ' ' | 0x3e00u;
  auto u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kSpaces >> u) & 1) != 0;
}

// 'a' to 'z'.
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// 'a' to 'z' as 'A' to 'Z'; every other character as it is.
constexpr char upperCased(char c) {
  return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace char_classes

#endif  // STUDREC_CHAR_CLASSES_H_
