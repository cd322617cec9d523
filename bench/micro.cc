// Time per call of the number reader, on the answers a person types and on
// the longest ones it takes, and of the weight and age texts and a record's
// line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "number_parse.h"
#include "record_line.h"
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

// As a record line gets its weight: written in place.
void weightCase(benchmark::State& state, float weight) {
  char text[kMaxWeightText];
  for (auto _ : state) {
    char* end = writeWeight(weight, text);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

void ageCase(benchmark::State& state, std::int32_t age) {
  char text[kMaxAgeText];
  for (auto _ : state) {
    char* end = writeAge(age, text);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
}

// A record's line laid out as it is in the output buffer, without its line
// end and the system call that takes it.
void recordLineCase(benchmark::State& state, float weight, std::int32_t age) {
  const std::string name = "CARLA OKAFOR 12345";
  char line[kNameWidth + kMaxTail];
  for (auto _ : state) {
    char* end = layOutTail('F', weight, age, layOutName(name, line));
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
      {"typical", "61.5"},
      {"integer", "80"},
      {"exponent", "6.15e1"},
      {"third_decimal", "61.505"},
      {"past_fast", "20000000.5"},
      {"halfway_tie", "16777217"},
      {"tiny", "1e-45"},
      {"huge", "3.4028235e38"},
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
  benchmark::RegisterBenchmark("writeAge/typical", ageCase, 20);
  benchmark::RegisterBenchmark("writeAge/three_digits", ageCase, 101);
  benchmark::RegisterBenchmark("recordLine/typical", recordLineCase, 61.5f, 20);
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
