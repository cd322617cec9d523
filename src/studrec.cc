#include "studrec.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The least width of each field of a record line; a longer text is not cut.
constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kWeightWidth = 5;
constexpr std::size_t kAgeWidth = 2;

// "-2147483648"
constexpr std::size_t kMaxAgeText =
    std::numeric_limits<std::int32_t>::digits10 + 2;

// The most that a line needs beyond the name's field.
constexpr std::size_t kRestRoom = 1 + kMaxWeightText + kMaxAgeText;

// The age's text at `out`, which has room for kMaxAgeText characters;
// returns its end.
char* writeAge(std::int32_t age, char* out) {
  // Most ages have two digits: those are written without the call.
  if (auto two = static_cast<std::uint32_t>(age); two - 10 < 90) {
    out[0] = static_cast<char>('0' + two / 10);
    out[1] = static_cast<char>('0' + two % 10);
    return out + 2;
  }
  return std::to_chars(out, out + kMaxAgeText, age).ptr;
}

// A field's text written at `out` by `write`, which returns its end, and
// blanks after it up to `width`; returns the field's end. The blanks go
// first and the text over them, so no text needs measuring before it is
// written.
template <typename Write>
char* writeField(char* out, std::size_t width, Write write) {
  std::memset(out, ' ', width);
  return std::max(write(out), out + width);
}

// The line laid out straight at `out`, which has room for the name's field
// and kRestRoom more; returns its end.
char* layOut(const Studrec& record, char* out) {
  out = writeField(out, kNameWidth, [&record](char* at) {
    return std::copy(record.name.begin(), record.name.end(), at);
  });
  *out++ = record.sex;
  out = writeField(out, kWeightWidth, [&record](char* at) {
    return writeWeight(record.weight, at);
  });
  return writeField(out, kAgeWidth,
                    [&record](char* at) { return writeAge(record.age, at); });
}

// The name of a buffered record is found, copied and upper-cased eight
// bytes at a time, as a 64-bit word. Each step below acts on every byte of
// the word apart, with no carry or borrow from one byte into the next, so
// the order of the bytes in the word matters only where the first marked
// byte is looked for.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

static_assert(std::endian::native == std::endian::little ||
              std::endian::native == std::endian::big);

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

// Where in memory, counted in bytes from the word's first, lies the first
// byte whose high bit `marks` has set; `marks` is not zero.
std::size_t firstMarked(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

// The most bytes of a buffered record that are searched for the line feed
// that ends its name.
constexpr std::size_t kMostNameSearched = 256;

// Copies the name that starts `in` to `out`, with a to z upper-cased, and
// returns its length: when its line feed lies in the first whole words of
// `in` and of kMostNameSearched bytes, with no zero byte before it (where
// upperCase() would stop). npos otherwise, and also for a name with a byte
// 2 or 8 in it, which the search cannot tell from a zero or a line feed.
// Whole words are copied, so up to seven bytes after the name are written
// too.
std::size_t copyNameLine(std::string_view in, char* out) {
  // The bytes that are zero with the bits of a line feed (8 and 2) cleared:
  // 0, 2, 8 and the line feed itself.
  constexpr std::uint64_t kClearLineFeedBits = ~('\n' * kEachByte);
  std::size_t words = std::min(in.size(), kMostNameSearched) / 8;
  for (std::size_t i = 0; i < 8 * words; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, in.data() + i, 8);
    std::uint64_t marks = nonZeroBytes(word & kClearLineFeedBits) ^ kHighBits;
    word = upperCased(word);
    std::memcpy(out + i, &word, 8);
    if (marks != 0) {
      std::size_t end = i + firstMarked(marks);
      return in[end] == '\n' ? end : std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// The text of an answer at the start of `in`, written at `out`: copied from
// its typed digits by `copy` where those are its text, else read by the
// quick read `read` and written by `write`; a length of 0 where neither
// takes the answer. The second way is out of line, so that the common
// record does not pay for its registers.
template <auto read, auto write>
[[gnu::noinline]] QuickParse<char*> readThenWrite(std::string_view in,
                                                  char* out) {
  auto answer = read(in);
  if (answer.length == 0) return {};
  return {write(answer.value, out), answer.length};
}

template <auto copy, auto read, auto write>
QuickParse<char*> answerText(std::string_view in, char* out) {
  QuickParse<char*> text = copy(in, out);
  return text.length != 0 ? text : readThenWrite<read, write>(in, out);
}

constexpr char kSex[] = "sex ";
constexpr char kWeight[] = "enter weight ";
constexpr char kAge[] = "enter age ";
constexpr char kName[] = "\nEnter name ";
constexpr ExpandedText kNamePrompt(kName);
constexpr ExpandedText kSexPrompt(kSex);
constexpr ExpandedText kSexAgain("sex should be F or M \n");
constexpr ExpandedText kWeightPrompt(kWeight);
constexpr ExpandedText kAgePrompt(kAge);
constexpr ExpandedText kRecordPrompts(kName, kSex, kWeight, kAge);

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

}  // namespace

bool Studrec::readFromConsole(Console& console) {
  console.sayExpanded(kNamePrompt.view());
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

char* copyBufferedRecord(Console& console, TextOutput& file) {
  std::string_view in = console.buffered();
  // The name's field ends within the bytes searched for its line feed, and
  // the line at most kRestRoom after it; the whole words copied and the
  // field's blanks stay within that too.
  static_assert(kNameWidth <= kRestRoom);
  char* const line = file.lineRoom(kMostNameSearched + kRestRoom);
  if (line == nullptr) return nullptr;
  std::size_t at = copyNameLine(in, line);
  // The name's line feed, the sex letter and the character dropped after it.
  if (at == std::string_view::npos || in.size() - at < 3) return nullptr;
  // Only 'f' and 'F' are 'F' with bit 5 cleared, and so for 'm'.
  char sex = static_cast<char>(in[at + 1] & ~0x20);
  if (sex != 'F' && sex != 'M') return nullptr;
  std::memset(line + at, ' ', kNameWidth);
  char* const sexAt = line + std::max(at, kNameWidth);
  at += 3;
  char* const weight = sexAt + 1;
  std::memset(weight, ' ', kWeightWidth);
  QuickParse<char*> weightText =
      answerText<quickWeightText, quickNumber, writeWeight>(in.substr(at),
                                                            weight);
  if (weightText.length == 0) return nullptr;
  at += weightText.length + 1;
  char* const age = std::max(weightText.value, weight + kWeightWidth);
  std::memset(age, ' ', kAgeWidth);
  QuickParse<char*> ageText =
      answerText<quickAgeText, quickInteger, writeAge>(in.substr(at), age);
  if (ageText.length == 0) return nullptr;
  at += ageText.length + 1;
  console.sayExpanded(kRecordPrompts.view());
  console.consume(at);
  *sexAt = sex;
  return std::max(ageText.value, age + kAgeWidth);
}
