// Summaries of one output of a run inside its window (mean, max, min, final,
// integral), for studies of what sets the model's output rather than of its
// misfit: no observations needed. One entry of kSummaries each.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "lumora/lumora.h"

namespace lumora::fit {

// A value of the quantity at a sub-step line.
struct TracePoint {
  double time = 0;  // s
  double value = 0;
};

struct SummaryEntry {
  std::string_view name;
  double (*value)(std::span<const TracePoint> trace);  // NaN without points
};

double trace_mean(std::span<const TracePoint> trace);  // of the lines
double trace_max(std::span<const TracePoint> trace);
double trace_min(std::span<const TracePoint> trace);
double trace_final(std::span<const TracePoint> trace);     // of the last line
double trace_integral(std::span<const TracePoint> trace);  // over time, trapezoids: unit x s

inline constexpr auto kSummaries = std::to_array<SummaryEntry>({
    {"mean", &trace_mean},
    {"max", &trace_max},
    {"min", &trace_min},
    {"final", &trace_final},
    {"integral", &trace_integral},
});

// The summary of a name, or kSummaries.size().
constexpr std::size_t summary_index(std::string_view name) {
  for (std::size_t i = 0; i < kSummaries.size(); ++i) {
    if (kSummaries[i].name == name) return i;
  }
  return kSummaries.size();
}

// Collects the column `column` of the .tab table at every sub-step line
// (error lines carry no value). `storage` is memory to keep the trace in (its
// contents dropped, its capacity kept), taken back with take_trace, as
// ObservationSink's.
class TraceSink : public Sink {
 public:
  explicit TraceSink(std::size_t column, std::vector<TracePoint> storage = {});
  void line(const CohesiveLine& line, const CoreLine* core) override;
  const std::vector<TracePoint>& trace() const { return trace_; }
  // The trace, moved out of the sink.
  std::vector<TracePoint> take_trace() { return std::move(trace_); }

 private:
  std::size_t column_;
  bool tconc_;
  std::vector<TracePoint> trace_;
};

}  // namespace lumora::fit
