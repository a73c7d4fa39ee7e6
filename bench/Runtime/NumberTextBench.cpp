#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/NumberText.h"

namespace {

// Texts as macro files and dialogs hold them: fixed point of varied length, some with exponents.
std::vector<CString> SampleTexts() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-5000.0, 5000.0);
  std::vector<CString> texts;
  for (int i = 0; i < 1024; ++i) {
    const double v = value(random);
    texts.push_back(i % 8 == 0 ? FormatScientific(v, 6, false, u".", false, false)
                               : FormatReal(v, i % 16, false, u".", true, false));
  }
  return texts;
}

void ParseRealValues(benchmark::State& state) {
  const std::vector<CString> texts = SampleTexts();
  std::size_t next = 0;
  double sum = 0.0;
  for (auto _ : state) {
    double value = 0.0;
    ParseReal(texts[next].c_str(), u".", value);
    sum += value;
    next = (next + 1) & 1023;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParseRealValues);

void FormatRealValues(benchmark::State& state) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-5000.0, 5000.0);
  std::vector<double> values(1024);
  for (double& v : values) v = value(random);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatReal(values[next], 6, false, u".", true, false));
    next = (next + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatRealValues);

}  // namespace
