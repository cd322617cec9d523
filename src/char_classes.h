// The classes of characters that the answer readers share: digits, white
// space, and the lower-case letters with their upper case. Each class is
// the ASCII characters named below whatever the locale, which the C
// library's <cctype> would follow. A byte outside ASCII is in no class.
#ifndef STUDREC_CHAR_CLASSES_H_
#define STUDREC_CHAR_CLASSES_H_

namespace char_classes {

// '0' to '9'.
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blank, and tab, line feed, vertical tab, form feed and carriage return,
// which follow each other in the code.
constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// 'a' to 'z'.
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// 'a' to 'z' as 'A' to 'Z'; every other character as it is.
constexpr char upperCased(char c) {
  return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace char_classes

#endif  // STUDREC_CHAR_CLASSES_H_
