// Free-form writing of reals, the cost of every output line (92 values each):
// append_real against the snprintf("%.9G") writer on the same values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>
#include <vector>

#include "text/freeform_write.h"
#include "text/printf_real.h"

namespace lumora {
namespace {

// Magnitudes spread evenly in log10 from 1e-12 to 1e4, both signs, and a few zeros:
// what the output lines hold.
const std::vector<double>& output_values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> log_magnitude(-12, 4);
    std::vector<double> v(1 << 16);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const double magnitude = i % 50 == 0 ? 0.0 : std::pow(10.0, log_magnitude(random));
      v[i] = (random() & 1) ? -magnitude : magnitude;
    }
    return v;
  }();
  return values;
}

template <char* (*append)(char*, double)>
void write_reals(benchmark::State& state) {
  const std::vector<double>& values = output_values();
  for (double value : values) {  // both writers must give the same bytes
    char fast[kMaxRealChars];
    char reference[kMaxRealChars + 8];
    if (std::string_view(fast, append_real(fast, value) - fast) !=
        std::string_view(reference, append_real_by_printf(reference, value) - reference)) {
      state.SkipWithError("append_real and the printf writer differ");
      return;
    }
  }
  char line[kMaxRealChars * 92];
  for (auto _ : state) {
    for (std::size_t i = 0; i < values.size(); i += 92) {
      char* out = line;
      const std::size_t end = std::min(values.size(), i + 92);
      for (std::size_t j = i; j < end; ++j) out = append(out, values[j]);
      benchmark::DoNotOptimize(line);
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(values.size()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(write_reals<append_real>)->Name("append_real")->Unit(benchmark::kMillisecond);
BENCHMARK(write_reals<append_real_by_printf>)
    ->Name("append_real_by_printf")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
