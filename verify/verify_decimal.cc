// Reads generated decimal answers (default 10,000,000; the count may be
// given as the only argument) with parseNumber and with the reference, on
// all cores, and reports the answers checked and those that differ. Exits
// 1 on any difference.
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "generated_answers.h"
#include "number_parse.h"
#include "on_all_cores.h"
#include "reference.h"

namespace {

std::string describe(const FloatParse& p) {
  char text[64];
  std::snprintf(
      text, sizeof text, "%a (0x%08x) error %d", static_cast<double>(p.value),
      std::bit_cast<std::uint32_t>(p.value), static_cast<int>(p.error));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = 10'000'000;
  if (argc > 1) count = std::strtoull(argv[1], nullptr, 10);
  constexpr std::uint64_t kChunk = 4096;
  constexpr int kShown = 10;
  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<std::uint64_t> differing{0};
  std::atomic<std::uint64_t> rejected{0};
  std::atomic<std::uint64_t> overThousandChars{0};
  std::mutex printing;
  auto start = std::chrono::steady_clock::now();

  auto work = [&] {
    std::uint64_t mineRejected = 0;
    std::uint64_t mineOverThousand = 0;
    for (;;) {
      std::uint64_t begin = nextChunk.fetch_add(kChunk);
      if (begin >= count) break;
      std::uint64_t end = begin + kChunk < count ? begin + kChunk : count;
      for (std::uint64_t i = begin; i < end; ++i) {
        std::string answer = generatedAnswer(i);
        FloatParse got = parseNumber(answer);
        FloatParse want = referenceNumber(answer);
        mineRejected += want.error != NumberError::none;
        mineOverThousand += answer.size() > 1000;
        if (got.error == want.error &&
            std::bit_cast<std::uint32_t>(got.value) ==
                std::bit_cast<std::uint32_t>(want.value)) {
          continue;
        }
        if (differing.fetch_add(1) < kShown) {
          std::lock_guard<std::mutex> lock(printing);
          std::printf("answer %llu (%zu chars) \"%.80s%s\": got %s, want %s\n",
                      static_cast<unsigned long long>(i), answer.size(),
                      answer.c_str(), answer.size() > 80 ? "..." : "",
                      describe(got).c_str(), describe(want).c_str());
        }
      }
    }
    rejected += mineRejected;
    overThousandChars += mineOverThousand;
  };
  unsigned threads = onAllCores(work);

  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf(
      "%llu answers checked (%llu rejected, %llu over 1000 characters), %llu "
      "differ (%u threads, %.1f s)\n",
      static_cast<unsigned long long>(count),
      static_cast<unsigned long long>(rejected.load()),
      static_cast<unsigned long long>(overThousandChars.load()),
      static_cast<unsigned long long>(differing.load()), threads, seconds);
  return differing.load() == 0 ? 0 : 1;
}
