#include "one_pass_record.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console.h"
#include "dialogue_texts.h"
#include "quick_answers.h"
#include "record_line.h"
#include "text_output.h"

namespace {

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

// Each byte of `word` as char_classes::upperCased() gives it, the one
// place for the rule: a to z upper-cased, every other byte as it is.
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
  assert(marks != 0);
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

// The second way to an answer's text: read by the quick read `read` and
// written by `write`. Out of line, so that the common record does not pay
// for its registers.
template <auto read, auto write>
[[gnu::noinline]] QuickParse<char*> readThenWrite(std::string_view in,
                                                  char* out) {
  auto answer = read(in);
  if (answer.length == 0) return {};
  return {write(answer.value, out), answer.length};
}

// A writer of an answer's text for layOutTail(): the answer at `at` in
// `in`, whose text is copied from its typed digits by `copy` where those
// are its text, else read and written as readThenWrite() does. It moves
// `at` past the answer and the character after it, and gives no text where
// neither way takes the answer.
template <auto copy, auto read, auto write>
struct AnswerText {
  std::string_view in;
  std::size_t& at;

  char* operator()(char* out) const {
    QuickParse<char*> text = copy(in.substr(at), out);
    if (text.length == 0) text = readThenWrite<read, write>(in.substr(at), out);
    at += text.length + 1;
    return text.length == 0 ? nullptr : text.value;
  }
};

}  // namespace

bool copyBufferedRecord(Console& console, TextOutput& file) {
  const std::string_view in = console.buffered();
  // The name's field ends within the bytes searched for its line feed, and
  // the line at most kMaxTail after it; the whole words copied and the
  // field's blanks stay within that too.
  static_assert(kNameWidth <= kMaxTail);
  return file.writeLineInPlace(
      kMostNameSearched + kMaxTail, [&](char* line) -> char* {
        std::size_t at = copyNameLine(in, line);
        // The name's line feed, the sex letter and the character dropped
        // after it.
        if (at == std::string_view::npos || in.size() - at < 3) return nullptr;
        // Only 'f' and 'F' are 'F' with bit 5 cleared, and so for 'm': the
        // letters that char_classes::upperCased() makes 'F' and 'M'.
        char sex = static_cast<char>(in[at + 1] & ~0x20);
        if (sex != 'F' && sex != 'M') return nullptr;
        std::memset(line + at, ' ', kNameWidth);
        char* const tail = line + std::max(at, kNameWidth);
        at += 3;
        AnswerText<quickWeightText, quickNumber, writeWeight> weight{in, at};
        AnswerText<quickAgeText, quickInteger, writeAge> age{in, at};
        char* const end = layOutTail(sex, weight, age, tail);
        if (end == nullptr) return nullptr;
        console.sayExpanded(dialogue_texts::kRecordPrompts.view());
        console.consume(at);
        return end;
      });
}
