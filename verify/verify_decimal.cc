// Checks the number reader on all cores and exits 1 on any difference:
// - generated decimal answers, read by parseNumber and by the reference, and
//   by the quick read where it takes them;
// - every answer the quick reads can take: one to seven digits with or
//   without a point, and one to nine digits for an integer, each bare, with
//   "-" and with "+", read quickly and by the general reader.
// Reports the answers checked and those that differ.
//
//   verify_decimal              10,000,000 generated answers, every typed one
//   verify_decimal COUNT        COUNT generated answers, every typed one
//   verify_decimal --stride N   of the 10,000,000 and of the typed ones, every
//                               answer whose number is a multiple of N
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "generated_answers.h"
#include "number_parse.h"
#include "on_all_cores.h"
#include "reference.h"
#include "support/quick_input.h"

namespace {

constexpr int kShown = 10;

std::string describe(const FloatParse& p) {
  char text[64];
  std::snprintf(
      text, sizeof text, "%a (0x%08x) error %d", static_cast<double>(p.value),
      std::bit_cast<std::uint32_t>(p.value), static_cast<int>(p.error));
  return text;
}

bool same(const FloatParse& a, const FloatParse& b) {
  return a.error == b.error && std::bit_cast<std::uint32_t>(a.value) ==
                                   std::bit_cast<std::uint32_t>(b.value);
}

// Counts differences and prints the first few.
class Differences {
 public:
  void report(const std::string& answer, const std::string& got,
              const std::string& want) {
    if (count_.fetch_add(1) >= kShown) return;
    std::lock_guard<std::mutex> lock(printing_);
    std::printf("\"%.80s%s\" (%zu chars): got %s, want %s\n", answer.c_str(),
                answer.size() > 80 ? "..." : "", answer.size(), got.c_str(),
                want.c_str());
  }
  std::uint64_t count() const { return count_.load(); }

 private:
  std::atomic<std::uint64_t> count_{0};
  std::mutex printing_;
};

// The first multiple of `stride` from `from` on.
std::uint64_t firstMultiple(std::uint64_t from, std::uint64_t stride) {
  return (from + stride - 1) / stride * stride;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

// The answer read quickly as it would lie in the buffer, followed by a line
// end; `taken` says whether the quick read took it whole. (One that stops
// early reads a shorter answer, at a character where the general scan stops
// too.)
FloatParse quickRead(const std::string& answer, bool& taken) {
  QuickParse<float> quick = quickNumber(QuickInput(answer + "\n").view());
  taken = quick.length != 0 && quick.length == answer.size();
  return {quick.value, NumberError::none};
}

bool checkGenerated(std::uint64_t count, std::uint64_t stride) {
  constexpr std::uint64_t kChunk = 4096;
  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<std::uint64_t> rejected{0};
  std::atomic<std::uint64_t> overThousandChars{0};
  std::atomic<std::uint64_t> quick{0};
  std::atomic<std::uint64_t> checked{0};
  Differences differing;
  auto start = std::chrono::steady_clock::now();

  auto work = [&] {
    std::uint64_t mineRejected = 0;
    std::uint64_t mineOverThousand = 0;
    std::uint64_t mineQuick = 0;
    std::uint64_t mine = 0;
    for (;;) {
      std::uint64_t begin = nextChunk.fetch_add(kChunk);
      if (begin >= count) break;
      std::uint64_t end = begin + kChunk < count ? begin + kChunk : count;
      for (std::uint64_t i = firstMultiple(begin, stride); i < end;
           i += stride) {
        ++mine;
        std::string answer = generatedAnswer(i);
        FloatParse got = parseNumber(answer);
        FloatParse want = referenceNumber(answer);
        mineRejected += want.error != NumberError::none;
        mineOverThousand += answer.size() > 1000;
        if (!same(got, want)) {
          differing.report(answer, describe(got), describe(want));
        }
        bool taken = false;
        FloatParse fast = quickRead(answer, taken);
        if (!taken) continue;
        ++mineQuick;
        if (!same(fast, want)) {
          differing.report(answer, "quickly " + describe(fast), describe(want));
        }
      }
    }
    rejected += mineRejected;
    overThousandChars += mineOverThousand;
    quick += mineQuick;
    checked += mine;
  };
  unsigned threads = onAllCores(work);
  std::printf(
      "%llu generated answers checked (%llu rejected, %llu over 1000 "
      "characters, %llu read quickly), %llu differ (%u threads, %.1f s)\n",
      static_cast<unsigned long long>(checked.load()),
      static_cast<unsigned long long>(rejected.load()),
      static_cast<unsigned long long>(overThousandChars.load()),
      static_cast<unsigned long long>(quick.load()),
      static_cast<unsigned long long>(differing.count()), threads,
      secondsSince(start));
  return differing.count() == 0;
}

// One block of typed answers: `digits` digits, every value from `begin` to
// `end` that is a multiple of `stride`, written with leading zeros, the point
// before digit `point` (none when point < 0), after `sign`.
struct Block {
  int digits;
  int point;
  char sign;
  std::uint64_t begin, end, stride;
};

std::vector<Block> blocks(int maxDigits, bool points, std::uint64_t stride) {
  constexpr std::uint64_t kBlock = 1 << 16;
  std::vector<Block> all;
  std::uint64_t limit = 1;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    limit *= 10;
    for (int point = -1; point <= (points ? digits : -1); ++point) {
      for (char sign : {'\0', '-', '+'}) {
        for (std::uint64_t b = 0; b < limit; b += kBlock) {
          all.push_back({digits, point, sign, firstMultiple(b, stride),
                         b + kBlock < limit ? b + kBlock : limit, stride});
        }
      }
    }
  }
  return all;
}

std::string typedAnswer(const Block& block, std::uint64_t value) {
  std::string text(static_cast<std::size_t>(block.digits), '0');
  for (int i = block.digits - 1; i >= 0; --i, value /= 10) {
    text[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
  }
  if (block.point >= 0) {
    text.insert(static_cast<std::size_t>(block.point), 1, '.');
  }
  if (block.sign != '\0') text.insert(text.begin(), block.sign);
  return text;
}

// Runs `check` on every answer of `all`, on all cores; the answers checked.
template <typename Check>
std::uint64_t sweep(const std::vector<Block>& all, const Check& check) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> checked{0};
  onAllCores([&] {
    std::uint64_t mine = 0;
    for (std::size_t i = next++; i < all.size(); i = next++) {
      for (std::uint64_t v = all[i].begin; v < all[i].end; v += all[i].stride) {
        check(typedAnswer(all[i], v));
        ++mine;
      }
    }
    checked += mine;
  });
  return checked.load();
}

// How much of `text` the answer readers' scan takes as the characters of a
// number, with no white space before it: a sign, digits, a point and
// digits, and "e" or "E" with a sign and digits, each part where it is.
std::size_t scannedLength(std::string_view text, bool integer) {
  std::size_t i = 0;
  auto takeIf = [&](char a, char b) {
    bool taken = i < text.size() && (text[i] == a || text[i] == b);
    i += taken;
    return taken;
  };
  auto takeDigits = [&] {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  };
  takeIf('+', '-');
  takeDigits();
  if (integer) return i;
  if (takeIf('.', '.')) takeDigits();
  if (takeIf('e', 'E')) {
    takeIf('+', '-');
    takeDigits();
  }
  return i;
}

bool checkTyped(std::uint64_t stride) {
  Differences differing;
  auto start = std::chrono::steady_clock::now();
  const std::vector<Block> numberBlocks = blocks(7, true, stride);
  const std::vector<Block> integerBlocks = blocks(9, false, stride);
  std::uint64_t numbers = sweep(numberBlocks, [&](const std::string& a) {
    bool taken = false;
    FloatParse fast = quickRead(a, taken);
    FloatParse general = parseNumber(a);
    // The quick read must not take an answer that reaches the end of the
    // buffer, and where the answer goes on, it stops where the scan does.
    bool leaves = quickNumber(QuickInput(a).view()).length == 0;
    for (const char* more : {"0\n", ".\n", "e\n", "E1\n"}) {
      const std::string text = a + more;
      const QuickParse<float> longer = quickNumber(QuickInput(text).view());
      const std::size_t scanned = scannedLength(text, false);
      leaves = leaves && (longer.length == 0 ||
                          (longer.length == scanned &&
                           same({longer.value, NumberError::none},
                                parseNumber(text.substr(0, scanned)))));
    }
    bool takes = general.error == NumberError::none;
    if (taken != takes || (taken && !same(fast, general)) || !leaves) {
      differing.report(a, taken ? "quickly " + describe(fast) : "not taken",
                       describe(general));
    }
  });
  std::uint64_t integers = sweep(integerBlocks, [&](const std::string& a) {
    QuickParse<std::int32_t> fast = quickInteger(QuickInput(a + "\n").view());
    IntegerParse general = parseInteger(a);
    const QuickParse<std::int32_t> longer =
        quickInteger(QuickInput(a + "0\n").view());
    const IntegerParse longerGeneral = parseInteger(a + "0");
    bool leaves =
        quickInteger(QuickInput(a).view()).length == 0 &&
        (longer.length == 0 ? longerGeneral.error != NumberError::none
                            : longer.length == a.size() + 1 &&
                                  longer.value == longerGeneral.value);
    if (fast.length != a.size() || general.error != NumberError::none ||
        fast.value != general.value || !leaves) {
      differing.report(a, "quickly " + std::to_string(fast.value),
                       std::to_string(general.value));
    }
  });
  std::printf(
      "%llu typed numbers and %llu typed integers read quickly and by the "
      "general reader, %llu differ (%.1f s)\n",
      static_cast<unsigned long long>(numbers),
      static_cast<unsigned long long>(integers),
      static_cast<unsigned long long>(differing.count()), secondsSince(start));
  return differing.count() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = 10'000'000;
  std::uint64_t stride = 1;
  bool strided = argc == 3 && std::strcmp(argv[1], "--stride") == 0;
  if (strided) stride = std::strtoull(argv[2], nullptr, 10);
  if (argc == 2) count = std::strtoull(argv[1], nullptr, 10);
  if (stride == 0 || (argc == 3 && !strided) || argc > 3) {
    std::fprintf(stderr, "usage: verify_decimal [COUNT | --stride N]\n");
    return 2;
  }
  bool generated = checkGenerated(count, stride);
  bool typed = checkTyped(stride);
  return generated && typed ? 0 : 1;
}
