// Writes the weight text of float bit patterns with weightText and with the
// reference, on all cores, and reports the patterns checked and those that
// differ. Exits 1 on any difference.
//
//   verify_weight_all              every pattern but the NaNs
//   verify_weight_all --stride N   every pattern that is a multiple of N,
//                                  and the edges (edgePatterns())
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "on_all_cores.h"
#include "reference.h"
#include "support/texts.h"
#include "weight_format.h"

namespace {

constexpr std::uint64_t kPatterns = std::uint64_t{1} << 32;

bool isNan(std::uint32_t bits) {
  return (bits & 0x7f800000u) == 0x7f800000u && (bits & 0x7fffffu) != 0;
}

// Where the weight text changes its way of working, of either sign, with
// the patterns just around each: every power of two (normal and
// subnormal), 10^19 and 10^20 (from which on the text keeps 20 significant
// digits, then rounds to them), the largest finite value and infinity, and
// the smallest subnormals and zero.
std::vector<std::uint32_t> edgePatterns() {
  constexpr std::uint32_t kAround = 16;
  std::vector<std::uint32_t> centres;
  for (std::uint32_t field = 1; field <= 0xfe; ++field) {
    centres.push_back(field << 23);
  }
  for (int bit = 0; bit < 23; ++bit) centres.push_back(std::uint32_t{1} << bit);
  centres.push_back(std::bit_cast<std::uint32_t>(1e19f));
  centres.push_back(std::bit_cast<std::uint32_t>(1e20f));
  centres.push_back(0x7f7fffffu);  // the largest finite value
  centres.push_back(0x7f800000u);  // infinity
  centres.push_back(0);
  std::vector<std::uint32_t> patterns;
  for (std::uint32_t centre : centres) {
    for (std::uint32_t sign : {0u, 0x80000000u}) {
      for (std::uint32_t d = 0; d <= 2 * kAround; ++d) {
        // Around the centre, within the patterns of its sign.
        std::int64_t at = std::int64_t{centre} + d - kAround;
        if (at < 0 || at > 0x7fffffff) continue;
        auto bits = static_cast<std::uint32_t>(at) | sign;
        if (!isNan(bits)) patterns.push_back(bits);
      }
    }
  }
  std::sort(patterns.begin(), patterns.end());
  patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
  return patterns;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t stride = 1;
  if (argc == 3 && std::strcmp(argv[1], "--stride") == 0) {
    stride = std::strtoull(argv[2], nullptr, 10);
  }
  if (stride == 0 || (argc != 1 && argc != 3)) {
    std::fprintf(stderr, "usage: verify_weight_all [--stride N]\n");
    return 2;
  }
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
  constexpr int kShown = 10;
  const std::vector<std::uint32_t> edges =
      stride == 1 ? std::vector<std::uint32_t>{} : edgePatterns();
  std::atomic<std::uint64_t> nextChunk{0};
  std::atomic<std::uint64_t> nextEdge{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> differing{0};
  std::mutex printing;
  auto start = std::chrono::steady_clock::now();

  auto check = [&](std::uint32_t bits) {
    float weight = std::bit_cast<float>(bits);
    std::string got = weightText(weight);
    std::string want = referenceWeight(weight);
    if (got == want) return;
    if (differing.fetch_add(1) < kShown) {
      std::lock_guard<std::mutex> lock(printing);
      std::printf("0x%08x: got %s, want %s\n", bits, got.c_str(), want.c_str());
    }
  };
  auto work = [&] {
    std::uint64_t mine = 0;
    for (std::uint64_t i; (i = nextEdge.fetch_add(1)) < edges.size();) {
      check(edges[i]);
      ++mine;
    }
    for (;;) {
      std::uint64_t begin = nextChunk.fetch_add(kChunk);
      if (begin >= kPatterns) break;
      // The first multiple of the stride from `begin` on.
      std::uint64_t b = (begin + stride - 1) / stride * stride;
      for (; b < begin + kChunk; b += stride) {
        auto bits = static_cast<std::uint32_t>(b);
        if (isNan(bits)) continue;
        check(bits);
        ++mine;
      }
    }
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
