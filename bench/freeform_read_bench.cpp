// Speed of free-form reading: data lines of a stress-mode run, lines passed
// over as comments, and one very long line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "text/freeform_read.h"

namespace lumora {
namespace {

using Item = FreeformReader::Item;
using Status = FreeformReader::Status;

// Lines of "duration stress", read two values at a time.
void BM_DataLines(benchmark::State& state) {
  const auto lines = static_cast<int>(state.range(0));
  std::string input;
  for (int k = 0; k < lines; ++k) input += "300 0." + std::to_string(k % 1000) + "\r\n";
  for (auto _ : state) {
    std::istringstream in(input);
    FreeformReader reader(in);
    std::int32_t dt = 0;
    double taucws = 0.0;
    const Item items[] = {Item::integer(dt), Item::real(taucws)};
    while (reader.read(items) == Status::ok) benchmark::DoNotOptimize(taucws);
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_DataLines)->Arg(100000);

// Comment lines before a long first data line: every line is a failed read of
// the whole list.
void BM_CommentLines(benchmark::State& state) {
  const auto lines = static_cast<int>(state.range(0));
  std::string input;
  for (int k = 0; k < lines; ++k) input += "comment line " + std::to_string(k) + "\n";
  input += "10 1.0 30 12";
  for (int k = 0; k < 80; ++k) input += " 0.5";
  input += "\n";
  std::vector<double> values(84, 0.0);
  std::vector<Item> items;
  for (double& value : values) items.push_back(Item::real(value));
  for (auto _ : state) {
    std::istringstream in(input);
    FreeformReader reader(in);
    while (reader.read(items) == Status::error) {
    }
    benchmark::DoNotOptimize(values.back());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_CommentLines)->Arg(100000);

// One line of 100,000 characters holding 25,000 reals.
void BM_LongLine(benchmark::State& state) {
  constexpr int kValues = 25000;
  std::string input;
  for (int k = 0; k < kValues; ++k) input += "1.5 ";
  std::vector<double> values(kValues, 0.0);
  std::vector<Item> items;
  for (double& value : values) items.push_back(Item::real(value));
  for (auto _ : state) {
    std::istringstream in(input);
    FreeformReader reader(in);
    benchmark::DoNotOptimize(reader.read(items));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_LongLine);

}  // namespace
}  // namespace lumora
