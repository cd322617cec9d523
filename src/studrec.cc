#include "studrec.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "console.h"
#include "text_output.h"
#include "weight_format.h"

namespace {

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Lays the record's line out once, as pieces for `use`, whether the line is
// then built as a string or written from where its pieces lie.
template <typename Use>
void layOut(const Studrec& record, Use use) {
  static constexpr std::string_view kBlanks = "                         ";
  auto fill = [](std::string_view text, std::size_t width) {
    return kBlanks.substr(0, width - std::min(width, text.size()));
  };
  const std::string weight = formatWeight(record.weight);
  const std::string age = std::to_string(record.age);
  const std::string_view pieces[] = {
      record.name, fill(record.name, 25), std::string_view(&record.sex, 1),
      weight,      fill(weight, 5),       age,
      fill(age, 2)};
  use(std::span<const std::string_view>(pieces));
}

}  // namespace

bool Studrec::readFromConsole(Console& console) {
  console.say("\nEnter name ");
  if (!console.readLine("name", name)) return false;
  upperCase(name);
  for (;;) {
    console.say("sex ");
    if (!console.readChar("sex", sex)) return false;
    console.dropChar();
    sex = upperLetter(sex);
    if (sex == 'F' || sex == 'M') break;
    console.say("sex should be F or M \n");
  }
  console.say("enter weight ");
  if (!console.readNumber("weight", weight)) return false;
  console.dropChar();
  console.say("enter age ");
  if (!console.readInteger("age", age)) return false;
  console.dropChar();
  return true;
}

void Studrec::writeRecord(TextOutput& stream) const {
  layOut(*this, [&](std::span<const std::string_view> pieces) {
    stream.writeLine(pieces);
  });
}

void upperCase(std::string& text) {
  std::size_t end = std::min(text.find('\0'), text.size());
  char* letters = text.data();
  for (std::size_t i = 0; i < end; ++i) letters[i] = upperLetter(letters[i]);
}

std::string recordLine(const Studrec& record) {
  std::string line;
  layOut(record, [&](std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) line += piece;
  });
  return line;
}
