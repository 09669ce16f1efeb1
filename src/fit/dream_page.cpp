/*
 * Turns finished chains and their predictive bands into plot panels, reading the results without
 * changing them. The panels come out in a fixed order: a trace for each axis, a histogram for each
 * axis, scatters of the first pairs of axes, then one panel for each band that has a median curve.
 * Traces cover the whole run and mark the end of burn-in, while histograms and scatters use only
 * the states from `first_kept` on. Every parameter value goes through the same log10 conversion as
 * its axis label, so the two must change together.
 */
#include "fit/dream_page.h"

#include <algorithm>
#include <cmath>

namespace lumora::fit {
namespace {

// Chain colours, cycled.
constexpr const char* kChainColours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728",
                                         "#9467bd", "#8c564b", "#e377c2", "#17becf"};
// Sets the stride through the steps, rounded down: 1200 steps give 1200 / 500 = 2, so 600 points a
// chain.
constexpr std::size_t kMostTracePoints = 500;  // per chain
constexpr std::size_t kMostScatterPoints = 2000;
constexpr std::size_t kBins = 30;
constexpr std::size_t kMostPairs = 6;

Series line(const std::string& id, const std::string& name, const char* colour,
            bool dashed = false) {
  return {id, name, colour, true, dashed, false, {}};
}

// Log-scaled axes are drawn in log10 of the value.
double shown(const FittedParameter& axis, double value) {
  // A value of 0.01 is drawn at -2; a log axis needs values above zero, as log10 gives no finite
  // number otherwise.
  return axis.scale == Scale::log ? std::log10(value) : value;
}

}  // namespace

// With any axis present, at least one state must be kept (`first_kept` below `steps`, and one
// chain or more), because the histograms dereference the smallest and largest kept value.
std::vector<Panel> dream_panels(const DreamResult& chains, const std::vector<PredictiveBand>& bands,
                                const std::string& quantity) {
  std::vector<Panel> panels;
  const std::size_t d = chains.axes.size();
  for (std::size_t j = 0; j < d; ++j) {
    const FittedParameter& axis = chains.axes[j];
    Panel trace{"dream-trace-" + axis.key,
                "trace of " + axis.key + " in each chain",
                "step",
                axis.scale == Scale::log ? "log10 " + axis.key : axis.key,
                {},
                false,
                {}};
    // The floor of 1 keeps the loop below moving when there are fewer than 500 steps and the
    // quotient is 0.
    const std::size_t every = std::max<std::size_t>(1, chains.steps / kMostTracePoints);
    // The range of the drawn points over all chains, which sets the height of the burn-in line.
    double low = INFINITY, high = -INFINITY;
    for (std::size_t c = 0; c < chains.chains; ++c) {
      // The 8 is the number of colours above and must follow it; chain 8 shares its colour with
      // chain 0.
      Series s = line(trace.id + "-" + std::to_string(c), "", kChainColours[c % 8]);
      for (std::size_t step = 0; step < chains.steps; step += every) {
        const double v = shown(axis, chains.state(step, c).values[j]);
        s.points.push_back({static_cast<double>(step), v});
        low = std::min(low, v);
        high = std::max(high, v);
      }
      trace.series.push_back(std::move(s));
    }
    // Two points at the same step make a vertical line.
    Series burn = line(trace.id + "-burn", "end of burn-in", kRunsColour, true);
    burn.points = {{static_cast<double>(chains.first_kept), low},
                   {static_cast<double>(chains.first_kept), high}};
    trace.series.push_back(std::move(burn));
    panels.push_back(std::move(trace));
  }
  for (std::size_t j = 0; j < d; ++j) {
    const FittedParameter& axis = chains.axes[j];
    std::vector<double> kept;
    for (std::size_t step = chains.first_kept; step < chains.steps; ++step) {
      for (std::size_t c = 0; c < chains.chains; ++c) {
        kept.push_back(shown(axis, chains.state(step, c).values[j]));
      }
    }
    const auto [lo, hi] = std::minmax_element(kept.begin(), kept.end());
    // When every kept value is equal, a width of 1 avoids dividing by zero and puts them all in
    // the first bin.
    const double width = *hi > *lo ? (*hi - *lo) / kBins : 1;
    std::vector<double> counts(kBins, 0);
    for (double v : kept) {
      // The largest value would land one past the end: from 0 to 60 the width is 2, and 60 / 2 =
      // 30 is pulled back to bin 29.
      counts[std::min(kBins - 1, static_cast<std::size_t>((v - *lo) / width))] += 1;
    }
    Panel histogram{"dream-histogram-" + axis.key,
                    "posterior of " + axis.key + " (kept states)",
                    axis.scale == Scale::log ? "log10 " + axis.key : axis.key,
                    "share of the kept states",
                    {},
                    true,
                    {}};
    Series bars = line(histogram.id + "-bars", "", kObservedColour);
    for (std::size_t b = 0; b < kBins; ++b) {
      const double share = counts[b] / static_cast<double>(kept.size());
      const double left = *lo + width * static_cast<double>(b);
      // Four points outline each bar from the baseline up, across and down, so one line draws the
      // whole histogram.
      bars.points.push_back({left, 0});
      bars.points.push_back({left, share});
      bars.points.push_back({left + width, share});
      bars.points.push_back({left + width, 0});
    }
    histogram.series.push_back(std::move(bars));
    panels.push_back(std::move(histogram));
  }
  std::size_t pairs = 0;
  // Both loops test the limit, since leaving the inner one does not stop the outer. Five axes stop
  // after (0,1), (0,2), (0,3), (0,4), (1,2) and (1,3).
  for (std::size_t a = 0; a < d && pairs < kMostPairs; ++a) {
    for (std::size_t b = a + 1; b < d && pairs < kMostPairs; ++b, ++pairs) {
      const FittedParameter& x = chains.axes[a];
      const FittedParameter& y = chains.axes[b];
      Panel scatter{"dream-pair-" + x.key + "-" + y.key,
                    y.key + " against " + x.key + " (kept states)",
                    x.scale == Scale::log ? "log10 " + x.key : x.key,
                    y.scale == Scale::log ? "log10 " + y.key : y.key,
                    {},
                    false,
                    {}};
      Series s = dots(scatter.id + "-states", "", kRunsColour);
      const std::size_t kept = (chains.steps - chains.first_kept) * chains.chains;
      const std::size_t every = std::max<std::size_t>(1, kept / kMostScatterPoints);
      // The index runs over the chains within a step, then over the steps: with 4 chains and
      // `first_kept` 100, i = 10 is step 102, chain 2.
      for (std::size_t i = 0; i < kept; i += every) {
        const ChainState& state =
            chains.state(chains.first_kept + i / chains.chains, i % chains.chains);
        s.points.push_back({shown(x, state.values[a]), shown(y, state.values[b])});
      }
      scatter.series.push_back(std::move(s));
      panels.push_back(std::move(scatter));
    }
  }
  for (const PredictiveBand& band : bands) {
    if (band.model_mid.empty()) continue;
    Panel p{"dream-band-" + band.experiment,
            band.experiment + ": 95% band, " + std::to_string(band.runs) + " runs",
            "time (h)",
            quantity,
            {},
            true,
            {}};
    // Appends to `p` by reference, so every call must come before `p` is moved into the result.
    // Each curve needs a time for each value; seconds become hours, 7200 giving 2.
    auto curve = [&](const char* suffix, const std::string& name, const char* colour, bool dashed,
                     const std::vector<double>& values) {
      Series s = line(p.id + suffix, name, colour, dashed);
      for (std::size_t i = 0; i < values.size(); ++i)
        s.points.push_back({band.times[i] / 3600, values[i]});
      p.series.push_back(std::move(s));
    };
    // Calls run from back to front, leaving the median on top.
    curve("-noisy-low", "with noise", kRunsColour, true, band.noisy_low);
    curve("-noisy-high", "", kRunsColour, true, band.noisy_high);
    curve("-low", "model", kModelColour, true, band.model_low);
    curve("-high", "", kModelColour, true, band.model_high);
    curve("-mid", "median", kModelColour, false, band.model_mid);
    // The observations first, so that the band's lines lie on top of them.
    Series observed = dots(p.id + "-observed", "observed", kObservedColour);
    for (std::size_t j = 0; j < band.observed.size(); ++j) {
      observed.points.push_back({band.observed_times[j] / 3600, band.observed[j]});
    }
    p.series.insert(p.series.begin(), std::move(observed));
    panels.push_back(std::move(p));
  }
  return panels;
}

}  // namespace lumora::fit
