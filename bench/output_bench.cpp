// The line of every output event: the run's side (the values of a line, and
// what changed since the line before, into the batch) and the formatter's
// side (the text of a batch of lines), on lines as a run makes them and on
// lines where every value is new; beside them the slow way (a free-form
// writer into a 2000-character buffer, linetab, cut at lastch) that defines
// the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "files/output.h"
#include "files/table_rows.h"
#include "text/freeform_write.h"
#include "text/lines.h"

namespace lumora {
namespace {

struct Sample {
  Conc conc;
  BedProfile bed;
  CohesiveLine line;
};

// A sequence of lines. like_a_run: as a long run writes them, where the time,
// the stresses, the bed level and a few classes change from one sub-step to
// the next and the bed profile only now and then; few of them, so that they
// stay in the cache as a run's state does. Otherwise every value is new on
// every line.
std::vector<Sample> samples(bool like_a_run) {
  std::vector<Sample> all(like_a_run ? 32 : 4096);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-12.0, 3.0);
  std::uniform_int_distribution<int> percent(0, 99);
  auto value = [&] { return std::pow(10.0, exponent(random)); };
  Sample state;
  for (int i = 1; i <= 6; ++i) {
    state.bed.z(i) = i == 1 ? 0.0 : 0.01 * i + value() * 1e-3;
    state.bed.tau(i) = value();
    state.bed.rho(i) = 50.0 + 20.0 * i + value();
  }
  for (int c = 4; c < 15; ++c) state.conc[c] = value();
  for (std::size_t n = 0; n < all.size(); ++n) {
    Sample& s = all[n];
    if (like_a_run) {
      for (int c = 4; c < 15; ++c) {
        if (percent(random) < 40) state.conc[c] = value();
      }
      if (percent(random) < 5) {
        for (int i = 2; i <= 6; ++i) state.bed.z(i) += value() * 1e-4;
      }
      s.conc = state.conc;
      s.bed = state.bed;
    } else {
      for (double& c : s.conc) c = value();
      for (double& v : s.bed.values) v = value();
    }
  }
  for (std::size_t n = 0; n < all.size(); ++n) {
    Sample& s = all[n];
    s.line = CohesiveLine{static_cast<std::int32_t>(60 * n),
                          0,
                          value(),
                          value(),
                          -value(),
                          value(),
                          -value(),
                          value(),
                          s.conc,
                          s.bed,
                          0.0};
  }
  return all;
}

// The run's side: the values of each line and what changed, into the batch.
void BM_AddLines(benchmark::State& state) {
  const std::vector<Sample> all = samples(state.range(0) != 0);
  RowBuilder builder;
  RowBatch batch;
  std::size_t i = 0;
  for (auto _ : state) {
    add_cohesive_values(all[i++ % all.size()].line, builder);
    builder.end_row(batch);
    if (batch.full()) batch.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddLines)->ArgName("like_a_run")->Arg(1)->Arg(0);

// The formatter's side: the text of a full batch, per line.
void BM_FormatLines(benchmark::State& state) {
  const std::vector<Sample> all = samples(state.range(0) != 0);
  RowBuilder builder;
  RowBatch batch;
  for (std::size_t i = 0; !batch.full(); ++i) {
    add_cohesive_values(all[i % all.size()].line, builder);
    builder.end_row(batch);
  }
  StreamTexts texts;
  for (auto _ : state) {
    format_rows(batch, texts);
    benchmark::DoNotOptimize(texts.text(kCohesiveStream).data());
  }
  state.SetItemsProcessed(state.iterations() * batch.size());
}
BENCHMARK(BM_FormatLines)->ArgName("like_a_run")->Arg(1)->Arg(0);

void BM_LineByFreeformWriter(benchmark::State& state) {
  const std::vector<Sample> all = samples(false);
  std::size_t i = 0;
  for (auto _ : state) {
    const Sample& s = all[i++ % all.size()];
    FreeformWriter writer(FreeformWriter::Target::buffer, 2000);
    writer.integer(s.line.time).integer(0);
    for (double x : {s.line.tau0eff, s.line.taucws, s.line.z, s.line.zs, s.line.edrate,
                     s.line.tconc}) {
      writer.real(x);
    }
    writer.integer(kClassCount);
    for (double c : s.conc) writer.real(c);
    writer.integer(kBedRows);
    for (double v : s.bed.values) writer.real(v);
    writer.real(s.line.sscmes);
    std::string buffer = writer.finish();
    linetab(buffer);
    buffer.resize(lastch(buffer));
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineByFreeformWriter);

}  // namespace
}  // namespace lumora
