// The line of every output event: written once as free-form values, made
// tab-separated in place; beside it the slow way (a free-form writer into a
// 2000-character buffer, linetab, cut at lastch) that defines the same bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "lumora/output.h"
#include "text/freeform_write.h"
#include "text/lines.h"

namespace lumora {
namespace {

struct Sample {
  Conc conc;
  Bed bed;
  CohesiveLine line;
};

// Lines as a run writes them: concentrations and bed values over their ranges.
std::vector<Sample> samples() {
  std::vector<Sample> all(256);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-12.0, 3.0);
  auto value = [&] { return std::pow(10.0, exponent(random)); };
  for (Sample& s : all) {
    for (double& c : s.conc) c = value();
    for (int i = 1; i <= kMaxbed; ++i) {
      s.bed.z(i) = i == 1 ? 0.0 : 0.01 * i + value() * 1e-3;
      s.bed.tau(i) = value();
      s.bed.rho(i) = 50.0 + 20.0 * i + value();
    }
    s.line = CohesiveLine{123456, 0, value(), value(), -value(), value(), -value(), value(),
                          &s.conc, &s.bed, 0.0};
  }
  return all;
}

void BM_CohesiveLine(benchmark::State& state) {
  std::vector<Sample> all = samples();
  std::array<char, kCohesiveLineCapacity> out;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_cohesive_line(all[i++ % all.size()].line, out).data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CohesiveLine);

void BM_CohesiveLineByFreeformWriter(benchmark::State& state) {
  std::vector<Sample> all = samples();
  std::size_t i = 0;
  for (auto _ : state) {
    const Sample& s = all[i++ % all.size()];
    FreeformWriter writer(FreeformWriter::Target::buffer, 2000);
    writer.integer(s.line.time).integer(0);
    for (double x : {s.line.tau0eff, s.line.taucws, s.line.z, s.line.zs, s.line.edrate,
                     s.line.tconc}) {
      writer.real(x);
    }
    writer.integer(nbconc);
    for (double c : s.conc) writer.real(c);
    writer.integer(kMaxbed);
    for (int k = 0; k < 3 * kMaxbed; ++k) writer.real(s.bed.values[k]);
    writer.real(s.line.sscmes);
    std::string buffer = writer.finish();
    linetab(buffer);
    buffer.resize(lastch(buffer));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CohesiveLineByFreeformWriter);

}  // namespace
}  // namespace lumora
