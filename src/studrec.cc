#include "studrec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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
      })) [[likely]] {
    return;
  }
  writeLongRecord(stream);
}

void Studrec::writeLongRecord(TextOutput& stream) const {
  // Too long for the buffer: the name goes to the system from where it
  // lies, as a piece of its own.
  static constexpr std::string_view kBlanks = "                         ";
  static_assert(kBlanks.size() == kNameWidth);
  char tail[kMaxTail];
  const std::string_view pieces[] = {
      name, kBlanks.substr(0, std::max(name.size(), kNameWidth) - name.size()),
      std::string_view(tail, layOutTail(sex, weight, age, tail))};
  stream.writeLine(pieces);
}

namespace {

// A name is upper-cased eight bytes at a time, as a 64-bit word. Each step
// below acts on every byte of the word apart, with no carry or borrow from
// one byte into the next, so the order of the bytes in the word matters
// only where the first zero byte is looked for.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

// The bits of the bytes that lie in memory before the first byte that
// `marks` marks (a high bit set); all of them when it marks none.
std::uint64_t beforeFirstMarked(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return (marks & (~marks + 1)) - 1;
  } else {
    std::uint64_t first = std::bit_floor(marks);
    return first == 0 ? ~std::uint64_t{0} : ~(first | (first - 1));
  }
}

// Upper-cases the letters of the word at `at` that stand before a zero
// byte; false when it holds a zero byte, where upper-casing stops.
bool upperCaseWord(char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  // The low seven bits of each byte: adding to them sets a byte's high bit
  // without a carry into the next byte.
  const std::uint64_t low = word & ~kHighBits;
  // High bits where a byte's low bits reach 'a', and where they pass 'z':
  // the second implies the first, so the difference marks 'a' to 'z', and
  // a clear high bit of the byte itself makes it a letter.
  const std::uint64_t fromA = low + (0x80 - 'a') * kEachByte;
  const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kEachByte;
  std::uint64_t letters = (fromA ^ pastZ) & ~word & kHighBits;
  // High bits where a byte is zero: its low bits carry nothing into it and
  // it is clear itself. Names hold none, so only a word with one pays for
  // finding the first.
  const std::uint64_t zeros = ~((low + ~kHighBits) | word) & kHighBits;
  if (zeros != 0) [[unlikely]] {
    letters &= beforeFirstMarked(zeros);
  }
  // 0x80 >> 2 is 'a' - 'A'.
  word -= letters >> 2;
  std::memcpy(at, &word, 8);
  return zeros == 0;
}

}  // namespace

void upperCase(std::string& text) {
  char* const letters = text.data();
  const std::size_t size = text.size();
  if (size < 8) {
    // A short name in a word of its own, with zeros after it, which
    // upper-casing leaves as they are.
    char word[8] = {};
    std::memcpy(word, letters, size);
    upperCaseWord(word);
    std::memcpy(letters, word, size);
    return;
  }
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    if (!upperCaseWord(letters + i)) return;
  }
  // The last bytes as the last word of the name, which may overlap the one
  // before it: upper-casing a byte again leaves it as it is.
  if (size % 8 != 0) upperCaseWord(letters + size - 8);
}
