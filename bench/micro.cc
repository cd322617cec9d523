// Time per call of the number reader and of the weight text, on the answers
// a person types and on the longest ones the reader takes; and of the quick
// reads that take the typed answers straight from the input buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "number_parse.h"
#include "weight_format.h"

namespace {

void numberCase(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    FloatParse parsed = parseNumber(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void integerCase(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    IntegerParse parsed = parseInteger(text);
    benchmark::DoNotOptimize(parsed);
  }
}

// As the console reads an answer that lies in the input buffer.
// The answer and its line end, with the bytes after them that the quick
// reads may look at, as the input buffer has them.
std::string asBuffered(const std::string& text) {
  return text + "\n" + std::string(kQuickReadAhead, '\0');
}

void quickNumberCase(benchmark::State& state, const std::string& text) {
  const std::string buffered = asBuffered(text);
  const std::string_view answer(buffered.data(), text.size() + 1);
  for (auto _ : state) {
    QuickParse<float> parsed = quickNumber(answer);
    benchmark::DoNotOptimize(parsed);
  }
}

void quickIntegerCase(benchmark::State& state, const std::string& text) {
  const std::string buffered = asBuffered(text);
  const std::string_view answer(buffered.data(), text.size() + 1);
  for (auto _ : state) {
    QuickParse<std::int32_t> parsed = quickInteger(answer);
    benchmark::DoNotOptimize(parsed);
  }
}

// As a record line gets its weight: written in place.
void weightCase(benchmark::State& state, float weight) {
  char text[kMaxWeightText];
  for (auto _ : state) {
    char* end = writeWeight(weight, text);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

// A decimal at the digit limit: the slow path of the exact conversion.
std::string longestNumber() {
  std::string text = "1.";
  text.append(static_cast<std::size_t>(kMaxDigits - 1), '7');
  return text;
}

struct NumberCase {
  const char* name;
  std::string text;
};

struct WeightCase {
  const char* name;
  float weight;
};

void registerAll() {
  const std::vector<NumberCase> numbers = {
      {"typical", "61.5"},          {"integer", "80"}, {"exponent", "6.15e1"},
      {"halfway_tie", "16777217"},  {"tiny", "1e-45"}, {"huge", "3.4028235e38"},
      {"longest", longestNumber()},
  };
  for (const NumberCase& c : numbers) {
    benchmark::RegisterBenchmark((std::string("parseNumber/") + c.name).c_str(),
                                 numberCase, c.text);
  }
  const std::vector<NumberCase> integers = {
      {"age", "20"},
      {"count", "1000000"},
      {"limit", "-2147483648"},
      {"leading_zeros",
       std::string(static_cast<std::size_t>(kMaxDigits - 1), '0') + "7"},
  };
  for (const NumberCase& c : integers) {
    benchmark::RegisterBenchmark(
        (std::string("parseInteger/") + c.name).c_str(), integerCase, c.text);
  }
  benchmark::RegisterBenchmark("quickNumber/typical", quickNumberCase,
                               std::string("61.5"));
  benchmark::RegisterBenchmark("quickNumber/integer", quickNumberCase,
                               std::string("80"));
  benchmark::RegisterBenchmark("quickInteger/age", quickIntegerCase,
                               std::string("20"));
  const std::vector<WeightCase> weights = {
      {"typical", 61.5f},
      {"rounding", 70.125f},
      {"small", 0.005f},
      {"above_1e19", 3.0e19f},
      {"largest", 3.4028235e38f},
      {"infinity", std::numeric_limits<float>::infinity()},
  };
  for (const WeightCase& c : weights) {
    benchmark::RegisterBenchmark((std::string("writeWeight/") + c.name).c_str(),
                                 weightCase, c.weight);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
