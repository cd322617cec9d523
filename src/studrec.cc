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
  if (!console.readLine("name", name)) return false;
  upperCase(name);
  for (;;) {
    console.sayExpanded(kSexPrompt.view());
    if (!console.readChar("sex", sex)) return false;
    console.dropChar();
    sex = char_classes::upperCased(sex);
    if (sex == 'F' || sex == 'M') break;
    console.sayExpanded(kSexAgain.view());
  }
  console.sayExpanded(kWeightPrompt.view());
  if (!console.readNumber("weight", weight)) return false;
  console.dropChar();
  console.sayExpanded(kAgePrompt.view());
  if (!console.readInteger("age", age)) return false;
  console.dropChar();
  return true;
}

void Studrec::writeRecord(TextOutput& stream) const {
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
  const std::string_view pieces[] = {
      name, kBlanks.substr(0, nameField - name.size()),
      std::string_view(tail, layOutTail(sex, weight, age, tail))};
  stream.writeLine(pieces);
}

void upperCase(std::string& text) {
  using namespace char_classes;
  char* const letters = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  // Eight bytes at a time, the last eight overlapping those before them,
  // which upper-casing again leaves as they are; from a word with a zero
  // byte on, one at a time.
  if (size >= sizeof(Word)) {
    const std::size_t last = size - sizeof(Word);
    for (;; i += sizeof(Word)) {
      if (i > last) i = last;
      const Word word = loadWord(letters + i);
      if (anyZero(word)) break;
      storeWord(letters + i, upperCasedWord(word));
      if (i == last) return;
    }
  }
  for (; i < size && letters[i] != '\0'; ++i) {
    letters[i] = upperCased(letters[i]);
  }
}
