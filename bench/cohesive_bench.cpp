// One cohesive step on a full 20-row table: erosion inside the top layer,
// deposition that forces a row removal, release into the classes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "cohesive/bed.h"
#include "cohesive/cohesive.h"
#include "cohesive/params.h"

namespace lumora {
namespace {

struct State {
  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
  Conc conc{};
  Bed bed;

  explicit State(int docompact) {
    iniconst(cconst, wsclass, mconst);
    cconst.docompact = docompact;
    for (int i = 1; i <= kMaxbed; ++i) {
      bed.z(i) = 0.002 * (i - 1) * i;
      bed.rho(i) = 300.0 + 40.0 * i + ((i % 4 == 0) ? 15.0 : 0.0);
      bed.tau(i) = 0.2 + 0.1 * i;
    }
    conc.fill(0.05);  // 1.05 kg/m3: flocculating
  }
};

void run(benchmark::State& state, int docompact) {
  const State start(docompact);
  State s = start;
  for (auto _ : state) {
    s.conc = start.conc;
    s.bed = start.bed;
    benchmark::DoNotOptimize(
        cohesive(s.cconst, s.wsclass,
                 {60.0, std::sqrt(0.35 / 1025.0), 0.4, 3.0, 1025.0, 1.1e-6, 0.0}, s.conc, s.bed));
    benchmark::DoNotOptimize(s.bed);
    benchmark::DoNotOptimize(s.conc);
  }
  state.counters["rows"] = count_nbed(s.bed);
}

void BM_CohesiveStepFullTable(benchmark::State& state) { run(state, 0); }
void BM_CohesiveStepFullTableCompacting(benchmark::State& state) { run(state, 1); }

// The cost of resetting the state each iteration, to subtract.
void BM_ResetStateOnly(benchmark::State& state) {
  const State start(0);
  State s = start;
  for (auto _ : state) {
    s.conc = start.conc;
    s.bed = start.bed;
    benchmark::DoNotOptimize(s.bed);
    benchmark::DoNotOptimize(s.conc);
  }
}

BENCHMARK(BM_CohesiveStepFullTable);
BENCHMARK(BM_CohesiveStepFullTableCompacting);
BENCHMARK(BM_ResetStateOnly);

}  // namespace
}  // namespace lumora
