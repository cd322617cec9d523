// Writes the weight text of every float bit pattern except the NaNs with
// weightText and with the reference, on all cores, and reports the
// patterns checked and those that differ. Exits 1 on any difference.
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "on_all_cores.h"
#include "reference.h"
#include "support/texts.h"
#include "weight_format.h"

int main() {
  // The count needs 64 bits: 2^32 does not fit in 32, and the shared counter still grows by one
  // chunk for each thread that finds no work left.
  constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
  constexpr int kShown = 10;
  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> differing{0};
  std::mutex printing;
  auto start = std::chrono::steady_clock::now();

  auto work = [&] {
    std::uint64_t mine = 0;
    for (;;) {
      std::uint64_t begin = nextChunk.fetch_add(kChunk);
      if (begin >= kPatterns) break;
      // No clamp at the end is needed, since kChunk divides kPatterns exactly into 4096 chunks.
      for (std::uint64_t b = begin; b < begin + kChunk; ++b) {
        std::uint32_t bits = static_cast<std::uint32_t>(b);
        // All exponent bits set with a nonzero fraction is a NaN: 0x7f800001 is skipped, while the
        // infinities 0x7f800000 and 0xff800000 are compared. This leaves 2^32 - 2 * (2^23 - 1) =
        // 4278190082 patterns.
        bool nan = (bits & 0x7f800000u) == 0x7f800000u && (bits & 0x7fffffu);
        if (nan) continue;
        ++mine;
        float weight = std::bit_cast<float>(bits);
        std::string got = weightText(weight);
        std::string want = referenceWeight(weight);
        if (got == want) continue;
        // fetch_add returns the count before this difference, so ten are printed across all
        // threads while the total goes on counting.
        if (differing.fetch_add(1) < kShown) {
          std::lock_guard<std::mutex> lock(printing);
          std::printf("0x%08x: got %s, want %s\n", bits, got.c_str(),
                      want.c_str());
        }
      }
    }
    // Added once per thread, so that the threads do not contend for the total at every pattern.
    checked += mine;
  };
  unsigned threads = onAllCores(work);

  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  std::printf("%llu patterns checked, %llu differ (%u threads, %.1f s)\n",
              static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(differing.load()), threads,
              seconds);
  return differing.load() == 0 ? 0 : 1;
}
