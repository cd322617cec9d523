// The line of store.dat that a record's answers must become, with its CR
// LF, for every suite to compare the program's lines with. It is laid out
// here, apart from the program's layout code, so that a test compares with
// a line the program did not compute: the name with a to z upper-cased up
// to its first zero byte and filled with blanks to 25 columns, the sex
// letter upper-cased, the weight text as given filled to 5, and the age in
// decimal filled to 2. A field longer than its columns stands whole.
#ifndef STUDREC_TESTS_SUPPORT_STORED_LINE_H_
#define STUDREC_TESTS_SUPPORT_STORED_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

inline std::string storedLine(std::string_view name, char sex,
                              std::string_view weightText, std::int64_t age) {
  auto upper = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  std::string line;
  auto field = [&line](std::string_view text, std::size_t columns) {
    line += text;
    if (text.size() < columns) line.append(columns - text.size(), ' ');
  };
  std::string upperName(name);
  for (char& c : upperName) {
    if (c == '\0') break;
    c = upper(c);
  }
  field(upperName, 25);
  line += upper(sex);
  field(weightText, 5);
  field(std::to_string(age), 2);
  return line + "\r\n";
}

#endif  // STUDREC_TESTS_SUPPORT_STORED_LINE_H_
