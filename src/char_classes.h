// The classes of characters that the answer readers share: digits, white
// space, and the lower-case letters with their upper case. Each class is
// the ASCII characters named below whatever the locale, which the C
// library's <cctype> would follow. A byte outside ASCII is in no class.
// Long texts are also taken eight characters at a time, as a Word.
#ifndef STUDREC_CHAR_CLASSES_H_
#define STUDREC_CHAR_CLASSES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace char_classes {

// '0' to '9'.
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blank, and tab, line feed, vertical tab, form feed and carriage return,
// which follow each other in the code: the bits of a mask, each at its
// byte's value.
constexpr bool isSpace(char c) {
  constexpr std::uint64_t kSpaces =
      std::uint64_t{1} << ' ' | std::uint64_t{0x1f} << '\t';
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && ((kSpaces >> byte) & 1) != 0;
}

// 'a' to 'z'.
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }

// 'a' to 'z' as 'A' to 'Z'; every other character as it is.
constexpr char upperCased(char c) {
  return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Eight characters as the bytes of one word, in memory order. Each step
// below acts on every byte apart, with no carry from one into the next, so
// the order of the bytes in the word does not matter.
using Word = std::uint64_t;

inline Word loadWord(const char* text) {
  Word word;
  std::memcpy(&word, text, sizeof word);
  return word;
}

inline void storeWord(char* text, Word word) {
  std::memcpy(text, &word, sizeof word);
}

inline constexpr Word kEachByte = 0x0101010101010101;
inline constexpr Word kHighBits = 0x80 * kEachByte;

// Whether a byte of `word` is zero. A byte's borrow can only mark a byte
// next to one that is zero already.
constexpr bool anyZero(Word word) {
  return ((word - kEachByte) & ~word & kHighBits) != 0;
}

// Each byte of `word` as upperCased() gives it.
constexpr Word upperCasedWord(Word word) {
  const Word low = word & ~kHighBits;
  // The high bit of each byte set where its low seven bits reach 'a', and
  // where they pass 'z': neither sum carries out of its byte. A letter lies
  // between and has its own high bit clear.
  const Word fromA = low + (0x80 - 'a') * kEachByte;
  const Word pastZ = low + (0x80 - 'z' - 1) * kEachByte;
  const Word letters = fromA & ~pastZ & ~word & kHighBits;
  // 0x80 >> 2 is 'a' - 'A'.
  return word - (letters >> 2);
}

// Sixteen bytes from `from` to `to`, each as upperCased() gives it: a loop
// of a fixed count with no branch, which a compiler turns into vector code
// where the machine has it. Out of line, so that it is compiled so there
// too, apart from the code around it.
[[gnu::noinline]] inline void copyUpperCasedBlock(const char* from, char* to) {
  constexpr std::size_t kBlock = 16;
  unsigned char block[kBlock];
  for (std::size_t i = 0; i < kBlock; ++i) {
    const auto c = static_cast<unsigned char>(from[i]);
    const bool lower = static_cast<unsigned char>(c - 'a') <= 'z' - 'a';
    block[i] = static_cast<unsigned char>(c - (lower ? 'a' - 'A' : 0));
  }
  std::memcpy(to, block, kBlock);
}

// Copies `size` bytes from `from` to `to`, the same place or storage apart
// from it, with a to z upper-cased up to the first zero byte, as
// upperCased() does each; every other byte is copied as it is.
inline void copyUpperCased(const char* from, std::size_t size, char* to) {
  std::size_t i = 0;
  // Sixteen bytes at a time, or eight in a shorter text, the last ones
  // overlapping those before them: read again and upper-cased again, they
  // come out as they were. From a word with a zero byte on, one byte at a
  // time.
  constexpr std::size_t kBlock = 2 * sizeof(Word);
  if (size >= kBlock) {
    for (;;) {
      if (anyZero(loadWord(from + i)) ||
          anyZero(loadWord(from + i + sizeof(Word)))) {
        break;
      }
      copyUpperCasedBlock(from + i, to + i);
      if (i == size - kBlock) return;
      i += kBlock;
      if (i > size - kBlock) i = size - kBlock;
    }
  } else if (size >= sizeof(Word)) {
    // Shorter than a block: the first word, then the last.
    const std::size_t last = size - sizeof(Word);
    for (;;) {
      const Word word = loadWord(from + i);
      if (anyZero(word)) break;
      storeWord(to + i, upperCasedWord(word));
      if (i == last) return;
      i = last;
    }
  }
  for (; i < size && from[i] != '\0'; ++i) to[i] = upperCased(from[i]);
  if (to != from && i < size) std::memcpy(to + i, from + i, size - i);
}

}  // namespace char_classes

#endif  // STUDREC_CHAR_CLASSES_H_
