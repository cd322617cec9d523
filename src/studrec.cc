#include "studrec.h"

#include <algorithm>
#include <string_view>

#include "console.h"
#include "text_output.h"
#include "weight_format.h"

namespace {

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

void appendField(std::string& line, std::string_view text, std::size_t width) {
  line += text;
  if (text.size() < width) line.append(width - text.size(), ' ');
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
  stream.write(recordLine(*this));
  stream.put('\n');
  stream.flush();
}

void upperCase(std::string& text) {
  auto end = std::find(text.begin(), text.end(), '\0');
  std::transform(text.begin(), end, text.begin(),
                 upperLetter);
}

std::string recordLine(const Studrec& record) {
  std::string line;
  line.reserve(std::max<std::size_t>(record.name.size(), 25) + 16);
  appendField(line, record.name, 25);
  line += record.sex;
  appendField(line, formatWeight(record.weight), 5);
  appendField(line, std::to_string(record.age), 2);
  return line;
}
