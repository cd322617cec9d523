/*
 * Fills a record's fields from console answers, stopping at the first that cannot be read, and
 * lays the fields out as one line, in the output's buffer where it fits, otherwise from separate
 * pieces.
 */
#include "studrec.h"

#include <algorithm>
#include <string_view>

#include "char_classes.h"
#include "console.h"
#include "dialogue_texts.h"
#include "record_line.h"
#include "text_output.h"

bool Studrec::readFromConsole(Console& console) {
  using namespace dialogue_texts;
  console.sayExpanded(kNamePrompt.view());
  if (!console.readUpperCasedLine("name", name)) return false;
  for (;;) {
    console.sayExpanded(kSexPrompt.view());
    if (!console.readChar("sex", sex)) return false;
    sex = char_classes::upperCased(sex);
    if (sex == 'F' || sex == 'M') break;
    console.sayExpanded(kSexAgain.view());
  }
  console.sayExpanded(kWeightPrompt.view());
  if (!console.readNumber("weight", weight)) return false;
  console.sayExpanded(kAgePrompt.view());
  return console.readInteger("age", age);
}

void Studrec::writeRecord(TextOutput& stream) const {
  // A short name is padded and a long one never cut: the 7 bytes of ANN LEE take a field of 25, a
  // name of 30 takes 30.
  const std::size_t nameField = std::max(name.size(), kNameWidth);
  if (stream.writeLineInPlace(nameField + kMaxTail, [this](char* out) {
        return layOutTail(sex, weight, age, layOutName(name, out));
      })) {
    return;
  }
  // Too long for the buffer: the name goes to the system from where it
  // lies, as a piece of its own.
  static constexpr std::string_view kBlanks = "                         ";
  static_assert(kBlanks.size() == kNameWidth);
  char tail[kMaxTail];
  // The pieces only point at the name and at tail, so both must last until writeLine returns.
  const std::string_view pieces[] = {
      name, kBlanks.substr(0, nameField - name.size()),
      std::string_view(tail, layOutTail(sex, weight, age, tail))};
  stream.writeLine(pieces);
}
