/*
 * Collects one column of a run's output as a trace of time and value, and reduces such a trace to
 * a single number. TraceSink gathers the points line by line; the trace_ functions are plain
 * reductions, reached through kSummaries, and give NaN for an empty trace.
 */
#include "fit/summaries.h"

#include <algorithm>
#include <limits>

#include "lumora/columns.h"
#include "fit/observations.h"

namespace lumora::fit {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

// Each line weighs the same, whatever the time between lines: 0, 0 and 6 at 0, 1 and 10 s give 2.
double trace_mean(std::span<const TracePoint> trace) {
  if (trace.empty()) return kNaN;
  double sum = 0;
  for (const TracePoint& p : trace) sum += p.value;
  return sum / static_cast<double>(trace.size());
}

double trace_max(std::span<const TracePoint> trace) {
  if (trace.empty()) return kNaN;
  // Starts from the first value, not 0, so an all-negative trace keeps its true maximum.
  double high = trace.front().value;
  for (const TracePoint& p : trace) high = std::max(high, p.value);
  return high;
}

double trace_min(std::span<const TracePoint> trace) {
  if (trace.empty()) return kNaN;
  double low = trace.front().value;
  for (const TracePoint& p : trace) low = std::min(low, p.value);
  return low;
}

double trace_final(std::span<const TracePoint> trace) {
  return trace.empty() ? kNaN : trace.back().value;
}

double trace_integral(std::span<const TracePoint> trace) {
  if (trace.empty()) return kNaN;
  double sum = 0;
  // The values 0, 0 and 6 at 0, 1 and 10 s give 0 + 27. A single point spans no time and gives 0.
  for (std::size_t i = 1; i < trace.size(); ++i) {
    sum += 0.5 * (trace[i].value + trace[i - 1].value) * (trace[i].time - trace[i - 1].time);
  }
  return sum;
}

TraceSink::TraceSink(std::size_t column, std::vector<TracePoint> storage)
    : column_(column), tconc_(column == column_index("tconc")), trace_(std::move(storage)) {
  // clear keeps the capacity, so a reused buffer need not grow again.
  trace_.clear();
}

void TraceSink::line(const CohesiveLine& line, const CoreLine*) {
  if (line.error != 0) return;
  // The total concentration straight from the line; the others as the files show them.
  trace_.push_back(
      {static_cast<double>(line.time), tconc_ ? line.tconc : cohesive_values(line)[column_]});
}

}  // namespace lumora::fit
