#include "studrec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "console.h"
#include "quick_answers.h"
#include "text_output.h"
#include "weight_format.h"

namespace {

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The name of a buffered record is copied and upper-cased eight bytes at a
// time, as a 64-bit word. Each step below acts on every byte of the word
// apart, with no carry or borrow from one byte into the next, so the order
// of the bytes in the word does not matter.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

// The high bit of each byte of `word` set where the byte is not zero: its
// low seven bits carry into it when they are not all zero.
std::uint64_t nonZeroBytes(std::uint64_t word) {
  return (((word & ~kHighBits) + ~kHighBits) | word) & kHighBits;
}

std::uint64_t upperCased(std::uint64_t word) {
  std::uint64_t low = word & ~kHighBits;
  // High bits set where a byte's low seven bits reach 'a', and where they
  // pass 'z'; a letter is between and has its own high bit clear.
  std::uint64_t fromA = low + (0x80 - 'a') * kEachByte;
  std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kEachByte;
  std::uint64_t letters = fromA & ~pastZ & ~word & kHighBits;
  // 0x80 >> 2 is 'a' - 'A'.
  return word - (letters >> 2);
}

// Copies `size` bytes from `from` to `to`, which do not overlap, with a to
// z upper-cased; false when a zero byte was among them, where upperCase()
// would have stopped, and then `to` holds no meaning.
bool copyUpperCased(const char* from, std::size_t size, char* to) {
  if (size < 8) {
    unsigned char least = 0xff;
    for (std::size_t i = 0; i < size; ++i) {
      least = std::min(least, static_cast<unsigned char>(from[i]));
      to[i] = upperLetter(from[i]);
    }
    return least != 0;
  }
  std::uint64_t nonZero = kHighBits;
  std::uint64_t word;
  for (std::size_t i = 0; i < size - 8; i += 8) {
    std::memcpy(&word, from + i, 8);
    nonZero &= nonZeroBytes(word);
    word = upperCased(word);
    std::memcpy(to + i, &word, 8);
  }
  // The last eight bytes, which may overlap those done: those are written
  // again with the same values.
  std::memcpy(&word, from + size - 8, 8);
  nonZero &= nonZeroBytes(word);
  word = upperCased(word);
  std::memcpy(to + size - 8, &word, 8);
  return nonZero == kHighBits;
}

constexpr char kSex[] = "sex ";
constexpr char kWeight[] = "enter weight ";
constexpr char kAge[] = "enter age ";
constexpr ExpandedText kNamePrompt("\nEnter name ");
constexpr ExpandedText kSexPrompt(kSex);
constexpr ExpandedText kSexAgain("sex should be F or M \n");
constexpr ExpandedText kWeightPrompt(kWeight);
constexpr ExpandedText kAgePrompt(kAge);
constexpr ExpandedText kPromptsAfterName(kSex, kWeight, kAge);

// The record's answers after the name prompt in one pass, for the common
// case: what is buffered holds a name line that fits the name's storage, a
// sex letter that is accepted, and a weight and an age that the quick reads
// take, each with the character after it that the dialogue drops. Then the
// later prompts go out as one text and the fields are stored as the
// dialogue stores them; no read from the system comes between, so the
// output is the same. False otherwise, with nothing read or written, and
// the dialogue asks as usual.
bool readBufferedAnswers(Studrec& record, Console& console) {
  std::string_view in = console.buffered();
  std::size_t nameEnd = in.find('\n');
  if (nameEnd == std::string_view::npos || nameEnd > record.name.capacity() ||
      in.size() - nameEnd < 3) {
    return false;
  }
  std::size_t at = nameEnd + 1;
  char sex = upperLetter(in[at]);
  if (sex != 'F' && sex != 'M') return false;
  at += 2;
  QuickParse<float> weight = quickNumber(in.substr(at));
  if (weight.length == 0) return false;
  at += weight.length + 1;
  QuickParse<std::int32_t> age = quickInteger(in.substr(at));
  if (age.length == 0) return false;
  at += age.length + 1;
  console.sayExpanded(kPromptsAfterName.view());
  // Within the capacity, so nothing can fail; the fill is overwritten.
  record.name.resize(nameEnd);
  if (!copyUpperCased(in.data(), nameEnd, record.name.data())) {
    record.name.assign(in.data(), nameEnd);
    upperCase(record.name);
  }
  record.sex = sex;
  record.weight = weight.value;
  record.age = age.value;
  console.consume(at);
  return true;
}

// "-2147483648"
constexpr std::size_t kMaxAgeText =
    std::numeric_limits<std::int32_t>::digits10 + 2;

// The least width of each field of a record line; a longer text is not cut.
constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kWeightWidth = 5;
constexpr std::size_t kAgeWidth = 2;

// The texts of a record's line and the least width of each.
struct Field {
  std::string_view text;
  std::size_t width;
};

// The weight and age written out, held while the line is built from them.
class FieldTexts {
 public:
  explicit FieldTexts(const Studrec& record)
      : weightEnd_(writeWeight(record.weight, weight_)),
        ageEnd_(std::to_chars(age_, age_ + sizeof age_, record.age).ptr),
        fields_{{{record.name, kNameWidth},
                 {std::string_view(&record.sex, 1), 1},
                 {std::string_view(weight_, weightEnd_), kWeightWidth},
                 {std::string_view(age_, ageEnd_), kAgeWidth}}} {}
  FieldTexts(const FieldTexts&) = delete;
  FieldTexts& operator=(const FieldTexts&) = delete;

  const std::array<Field, 4>& fields() const { return fields_; }

 private:
  char weight_[kMaxWeightText];
  char* weightEnd_;
  char age_[kMaxAgeText];
  char* ageEnd_;
  std::array<Field, 4> fields_;
};

// The line as pieces, each field's text and then the blanks that fill it,
// for `use`: a line too long for the buffer is written from where its
// pieces lie.
template <typename Use>
void asPieces(const std::array<Field, 4>& fields, Use use) {
  static constexpr std::string_view kBlanks = "                         ";
  static_assert(kBlanks.size() == kNameWidth);
  std::array<std::string_view, 8> pieces;
  std::size_t n = 0;
  for (const Field& f : fields) {
    pieces[n++] = f.text;
    pieces[n++] = kBlanks.substr(0, f.width - std::min(f.width, f.text.size()));
  }
  use(std::span<const std::string_view>(pieces));
}

// The most that a line needs beyond the name's field, for layOut().
constexpr std::size_t kRestRoom = 1 + kMaxWeightText + kMaxAgeText;

// The line laid out straight at `out`, which has room for the name's field
// and kRestRoom more; returns its end. Each field's width is filled with
// blanks first and its text written over them, so no text needs measuring
// before it is written.
char* layOut(const Studrec& record, char* out) {
  std::memset(out, ' ', kNameWidth);
  std::copy(record.name.begin(), record.name.end(), out);
  out += std::max(record.name.size(), kNameWidth);
  *out++ = record.sex;
  std::memset(out, ' ', kWeightWidth);
  out = std::max(writeWeight(record.weight, out), out + kWeightWidth);
  std::memset(out, ' ', kAgeWidth);
  return std::max(std::to_chars(out, out + kMaxAgeText, record.age).ptr,
                  out + kAgeWidth);
}

}  // namespace

bool Studrec::readFromConsole(Console& console) {
  console.sayExpanded(kNamePrompt.view());
  if (readBufferedAnswers(*this, console)) return true;
  if (!console.readLine("name", name)) return false;
  upperCase(name);
  for (;;) {
    console.sayExpanded(kSexPrompt.view());
    if (!console.readChar("sex", sex)) return false;
    console.dropChar();
    sex = upperLetter(sex);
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
  std::size_t room = std::max(name.size(), kNameWidth) + kRestRoom;
  if (char* out = stream.lineRoom(room)) {
    stream.endLine(layOut(*this, out));
    return;
  }
  FieldTexts texts(*this);
  asPieces(texts.fields(), [&](std::span<const std::string_view> pieces) {
    stream.writeLine(pieces);
  });
}

void upperCase(std::string& text) {
  std::size_t end = std::min(text.find('\0'), text.size());
  char* letters = text.data();
  for (std::size_t i = 0; i < end; ++i) letters[i] = upperLetter(letters[i]);
}

std::string recordLine(const Studrec& record) {
  FieldTexts texts(record);
  std::string line;
  asPieces(texts.fields(), [&](std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) line += piece;
  });
  return line;
}
