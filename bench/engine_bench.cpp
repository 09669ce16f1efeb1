// The cost of the model alone, without files: whole cases run by the engine
// into a sink that only counts, in time per sub-step; and whole runs per
// second of a flume experiment, the unit of work of a calibration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "lumora/lumora.h"

namespace lumora {
namespace {

constexpr double kPi = 3.141592653589793;

FirstLine first_line(std::int32_t mode, double d, std::vector<double> rows) {
  FirstLine first;
  first.mode = mode;
  first.d = d;
  first.salin = 32;
  first.temp = 10;
  first.nbed = static_cast<std::int32_t>(rows.size() / 3);
  for (int i = 1; i <= first.nbed; ++i) {
    first.bedcha.z(i) = rows[i - 1];
    first.bedcha.tau(i) = rows[first.nbed + i - 1];
    first.bedcha.rho(i) = rows[2 * first.nbed + i - 1];
  }
  return first;
}

// A year of hourly lines of a tidal bed stress of 0 to 1 Pa with a
// spring-neap cycle, over four layers that the tides erode and refill.
Case year_mode10() {
  FirstLine first = first_line(10, 3.0, {0.0, 0.002, 0.01, 0.05, 0.15, 0.3, 0.6, 1.2, 150, 250,
                                         350, 450});
  first.conc[4] = 0.05;
  first.conc[5] = 0.08;
  first.conc[6] = 0.05;
  const double tide = 12.42 * 3600.0;          // s
  const double spring_neap = 14.77 * 86400.0;  // s
  std::vector<StressLine> lines;
  for (int hour = 0; hour < 365 * 24; ++hour) {
    const double t = hour * 3600.0;
    const double amplitude = 0.7 + 0.3 * std::cos(2 * kPi * t / spring_neap);
    lines.push_back({hour + 3, 3600, amplitude * std::abs(std::sin(2 * kPi * t / tide)), 0, 0, 0});
  }
  return Case(first, std::move(lines));
}

// A month of hourly lines of tidal current and a wind-wave field that comes
// and goes.
Case month_mode7() {
  FirstLine first = first_line(7, 4.0, {0.0, 0.01, 0.05, 0.2, 0.5, 1.0, 200, 300, 400});
  first.conc[5] = 0.05;
  const double tide = 12.42 * 3600.0;  // s
  std::vector<HydroLine> lines;
  for (int hour = 0; hour < 30 * 24; ++hour) {
    const double t = hour * 3600.0;
    const double phase = std::sin(2 * kPi * t / tide);
    const double storm = std::max(0.0, std::sin(2 * kPi * t / (5.3 * 86400.0)));
    HydroLine line;
    line.input_line = hour + 3;
    line.dt = 3600;
    line.d = 4.0 + 1.5 * std::cos(2 * kPi * t / tide);
    line.uz = 0.05 + 0.6 * std::abs(phase);
    line.z = 1.0;
    line.cdir = phase >= 0 ? 45.0 : 225.0;
    line.ht = 0.8 * storm;
    line.per = line.ht > 0 ? 4.0 + 3.0 * storm : 0.0;
    line.wdir = 200;
    line.salin = 32;
    line.temp = 10;
    lines.push_back(line);
  }
  return Case(first, std::move(lines));
}

// The bundled flume experiment when it is there; else one of its shape: 2,000
// one-minute lines of MODE 12, the stress stepped up by 0.05 Pa every 100
// minutes from 0.05 to 1.0 Pa.
Case flume() {
  const std::string bundled = std::string(LUMORA_SOURCE_DIR) + "/examples/flume/flume.in";
  if (std::filesystem::exists(bundled)) return Case::from_file(bundled);
  FirstLine first = first_line(12, 0.3, {0.0, 0.002, 0.01, 0.05, 0.1, 0.2, 0.4, 0.8, 150, 250,
                                         350, 450});
  std::vector<StressLine> lines;
  for (int minute = 0; minute < 2000; ++minute) {
    lines.push_back({minute + 3, 60, 0.05 * (1 + minute / 100), 0.0, 0, 0});
  }
  return Case(first, std::move(lines));
}

void run_counted(benchmark::State& state, const Case& input) {
  const Parameters defaults;
  std::int64_t lines = 0;
  for (auto _ : state) {
    CountingSink sink;
    Simulation(defaults, input).run(sink);
    lines = sink.lines();
    benchmark::DoNotOptimize(lines);
  }
  // The initial line is no sub-step.
  const double substeps = static_cast<double>(lines - 1);
  state.counters["substeps"] = substeps;
  state.counters["time_per_substep"] = benchmark::Counter(
      substeps * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_YearMode10(benchmark::State& state) {
  static const Case input = year_mode10();
  run_counted(state, input);
}
void BM_MonthMode7(benchmark::State& state) {
  static const Case input = month_mode7();
  run_counted(state, input);
}
void BM_FlumeRuns(benchmark::State& state) {
  static const Case input = flume();
  run_counted(state, input);
  state.counters["runs_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_YearMode10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthMode7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlumeRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumora
