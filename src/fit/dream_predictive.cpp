#include "fit/dream_predictive.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "fit/dream_study.h"
#include "fit/interrupt.h"
#include "fit/results.h"
#include "fit/step_pool.h"
#include "fit/step_random.h"

namespace lumora::fit {
namespace {

// The noise's random numbers take a stream apart from the chains' and the archive's.
constexpr std::uint64_t kNoiseStream = UINT64_MAX - 1;

// The quantity at every line without an error, and the matches with the
// observations, as run_experiment finds them.
class TraceSink : public Sink {
 public:
  TraceSink(const Experiment& experiment)
      : column_(experiment.column),
        observations_(experiment.observations.empty()
                          ? ObservationSink(experiment.column)
                          : ObservationSink(experiment.column, experiment.observations)) {}

  void line(const CohesiveLine& line, const CoreLine* core) override {
    observations_.line(line, core);
    if (line.error != 0) return;
    MemorySink one;  // the line's values as its table shows them
    one.line(line, core);
    times_.push_back(line.time);
    values_.push_back(one.rows().back()[column_]);
  }
  void end_of_data_line() { observations_.end_of_data_line(); }

  const std::vector<double>& times() const { return times_; }
  const std::vector<double>& values() const { return values_; }
  const std::vector<Match>& matches() const { return observations_.matches(); }

 private:
  std::size_t column_;
  ObservationSink observations_;
  std::vector<double> times_, values_;
};

struct Trace {
  bool ok = false;
  std::vector<double> times, values;
  std::vector<Match> matches;  // in the window
};

// What the band reads of a rerun, and what the store keeps of it: whether it
// ran, its number of sub-step lines, their times and values thinned to at
// most kMostBandTimes, and its matches in the window.
struct BandTrace {
  bool ok = false;
  std::size_t lines = 0;
  std::vector<double> times, values;
  std::vector<Match> matches;
};

// Every line's index up to kMostBandTimes of them, evenly, the last included.
std::vector<std::size_t> thinned_indices(std::size_t lines) {
  std::vector<std::size_t> thinned;
  if (lines == 0) return thinned;
  const std::size_t every = (lines + kMostBandTimes - 1) / kMostBandTimes;
  for (std::size_t i = 0; i < lines; i += every) thinned.push_back(i);
  if (thinned.back() + 1 != lines) thinned.push_back(lines - 1);
  return thinned;
}

BandTrace band_trace(const Trace& t) {
  BandTrace out{t.ok, t.times.size(), {}, {}, t.matches};
  for (std::size_t i : thinned_indices(t.times.size())) {
    out.times.push_back(t.times[i]);
    out.values.push_back(t.values[i]);
  }
  return out;
}

// As stored: ok, lines, n, n times, n values, m, then time, model, observed
// and weight of each of the m matches.
std::vector<double> encoded(const BandTrace& t) {
  std::vector<double> data = {t.ok ? 1.0 : 0.0, static_cast<double>(t.lines),
                              static_cast<double>(t.times.size())};
  data.insert(data.end(), t.times.begin(), t.times.end());
  data.insert(data.end(), t.values.begin(), t.values.end());
  data.push_back(static_cast<double>(t.matches.size()));
  for (const Match& m : t.matches) data.insert(data.end(), {m.time, m.model, m.observed, m.weight});
  return data;
}

// nullopt when the data are not what `encoded` writes: the rerun is made again.
std::optional<BandTrace> decoded(const std::vector<double>& data) {
  auto count_at = [&](std::size_t at) -> std::optional<std::size_t> {
    if (at >= data.size() || !(data[at] >= 0) || data[at] > static_cast<double>(data.size()))
      return std::nullopt;
    return static_cast<std::size_t>(data[at]);
  };
  const std::optional<std::size_t> n = count_at(2);
  if (data.size() < 3 || !n) return std::nullopt;
  const std::optional<std::size_t> m = count_at(3 + 2 * *n);
  if (!m || data.size() != 4 + 2 * *n + 4 * *m) return std::nullopt;
  BandTrace t;
  t.ok = data[0] == 1.0;
  t.lines = static_cast<std::size_t>(data[1]);
  t.times.assign(data.begin() + 3, data.begin() + 3 + static_cast<std::ptrdiff_t>(*n));
  t.values.assign(data.begin() + 3 + static_cast<std::ptrdiff_t>(*n),
                  data.begin() + 3 + 2 * static_cast<std::ptrdiff_t>(*n));
  for (std::size_t j = 0, at = 4 + 2 * *n; j < *m; ++j, at += 4) {
    t.matches.push_back({data[at], data[at + 1], data[at + 2], data[at + 3]});
  }
  return t;
}

bool in_window(const ExperimentPlan& plan, double time) {
  return (!plan.window_begin || time >= *plan.window_begin) &&
         (!plan.window_end || time <= *plan.window_end);
}

Trace trace(const Experiment& experiment, const std::vector<FittedParameter>& fitted,
            const std::vector<double>& values) {
  Trace out;
  try {
    Parameters parameters = experiment.base;
    for (std::size_t i = 0; i < fitted.size(); ++i) parameters.set(fitted[i].key, values[i]);
    TraceSink sink(experiment);
    Simulation simulation(parameters, experiment.input);
    auto run = [&](const auto& lines) {
      for (const auto& line : lines) {
        simulation.run_line(line, sink);
        sink.end_of_data_line();
      }
    };
    if (experiment.input.hydrodynamic()) {
      run(experiment.input.hydro_lines());
    } else {
      run(experiment.input.stress_lines());
    }
    out.times = sink.times();
    out.values = sink.values();
    for (const Match& m : sink.matches()) {
      if (in_window(experiment.plan, m.time)) out.matches.push_back(m);
    }
  } catch (const Error&) {
    return out;
  }
  out.ok = true;
  for (double v : out.values) out.ok = out.ok && std::isfinite(v);
  return out;
}

double quantile(std::vector<double>& values, double p) {
  std::sort(values.begin(), values.end());
  const double at = p * static_cast<double>(values.size() - 1);
  const std::size_t low = static_cast<std::size_t>(at);
  if (low + 1 >= values.size()) return values.back();
  return values[low] + (at - static_cast<double>(low)) * (values[low + 1] - values[low]);
}

double sigma_at(const SigmaModel& sigma, double sampled, double value) {
  switch (sigma.kind) {
    case SigmaModel::Kind::sampled:
      return sampled;
    case SigmaModel::Kind::affine:
      return sigma.absolute + sigma.relative * std::abs(value);
    case SigmaModel::Kind::fixed:
      break;
  }
  return sigma.value;
}

}  // namespace

std::vector<PredictiveBand> predictive_bands(const Problem& problem, const DreamResult& chains,
                                             std::size_t runs, int threads, Store* store,
                                             std::size_t chain_runs) {
  const Study& study = problem.study();
  const DreamSettings& settings = *settings_of<DreamSettings>(study);
  const std::size_t kept = (chains.steps - chains.first_kept) * chains.chains;
  runs = std::min(runs, kept);
  std::vector<PredictiveBand> bands;
  if (runs == 0) return bands;
  const std::size_t k = study.fitted.size();
  std::size_t sigma_axis = k;
  StepPool pool(std::max(1, threads));
  Store::Traces stored;
  if (store != nullptr) stored = store->traces();
  std::size_t reruns_done = 0;
  for (std::size_t e = 0; e < problem.experiments().size(); ++e) {
    const Experiment& experiment = problem.experiments()[e];
    const SigmaModel& sigma = settings.sigma[e];
    const bool sampled = sigma.kind == SigmaModel::Kind::sampled;
    PredictiveBand band;
    band.experiment = experiment.plan.label;
    std::vector<std::vector<double>> model, noisy;     // [run][time]
    std::vector<std::vector<double>> at_observations;  // [run][observation], noisy
    std::size_t full_size = 0;
    // Evenly over the kept states, step by step and chain by chain.
    auto state_of = [&](std::size_t r) -> const ChainState& {
      const std::size_t index = r * kept / runs;
      return chains.state(chains.first_kept + index / chains.chains, index % chains.chains);
    };
    // Rerun a batch at a time, so that only a batch of whole traces is held.
    const std::size_t batch = 4 * static_cast<std::size_t>(std::max(1, threads));
    // A state's rerun is that of its run: read from the store when it is
    // there, else made and stored with the rest of its batch (a stop loses at
    // most a batch).
    std::vector<BandTrace> traces;
    for (std::size_t r = 0; r < runs; ++r) {
      if (r % batch == 0) {
        traces.assign(std::min(batch, runs - r), BandTrace{});
        std::vector<char> missing(traces.size(), 1);
        for (std::size_t i = 0; i < traces.size(); ++i) {
          const auto found = stored.find({state_of(r + i).run, e});
          if (found == stored.end()) continue;
          if (std::optional<BandTrace> t = decoded(found->second)) {
            traces[i] = std::move(*t);
            missing[i] = 0;
          }
        }
        pool.run(traces.size(), [&](std::size_t i) {
          if (!missing[i]) return;
          const ChainState& state = state_of(r + i);
          traces[i] = band_trace(trace(
              experiment, study.fitted,
              std::vector<double>(state.values.begin(), state.values.begin() + k)));
        });
        Store::Traces fresh;
        for (std::size_t i = 0; i < traces.size(); ++i) {
          if (!missing[i]) continue;
          const std::pair key{state_of(r + i).run, e};
          fresh[key] = encoded(traces[i]);
          stored[key] = fresh[key];  // a state that repeats it is not rerun
        }
        if (store != nullptr) store->add_traces(fresh);
        reruns_done += traces.size();
        if (store != nullptr && stop_signal() != 0) {
          throw Interrupted(stop_signal(), chain_runs + reruns_done,
                            chain_runs + runs * problem.experiments().size());
        }
      }
      const std::size_t index = r * kept / runs;
      const ChainState& state = state_of(r);
      const BandTrace& t = traces[r % batch];
      if (!t.ok || t.values.empty()) continue;
      if (band.times.empty()) {
        // Every run's times are the input's sub-steps: thinned the same way.
        full_size = t.lines;
        band.times = t.times;
        for (const Match& m : t.matches) {
          band.observed_times.push_back(m.time);
          band.observed.push_back(m.observed);
        }
      }
      if (t.lines != full_size || t.matches.size() != band.observed.size()) {
        continue;  // error lines elsewhere than in the first rerun's: not comparable
      }
      const double sampled_sigma = sampled ? state.values[sigma_axis] : 0;
      StepRandom random(study.seed, kNoiseStream, index * problem.experiments().size() + e);
      std::vector<double> m, n, o;
      for (const double y : t.values) {
        m.push_back(y);
        n.push_back(y + sigma_at(sigma, sampled_sigma, y) * random.normal());
      }
      for (const Match& match : t.matches) {
        // Weighted observations have sd sigma / sqrt(w).
        o.push_back(match.model + sigma_at(sigma, sampled_sigma, match.observed) /
                                      std::sqrt(match.weight > 0 ? match.weight : 1) *
                                      random.normal());
      }
      model.push_back(std::move(m));
      noisy.push_back(std::move(n));
      at_observations.push_back(std::move(o));
    }
    if (sampled) ++sigma_axis;
    band.runs = model.size();
    if (model.empty()) {
      bands.push_back(std::move(band));
      continue;
    }
    std::vector<double> column(model.size());
    for (std::size_t i = 0; i < band.times.size(); ++i) {
      for (std::size_t r = 0; r < model.size(); ++r) column[r] = model[r][i];
      band.model_low.push_back(quantile(column, 0.025));
      band.model_mid.push_back(quantile(column, 0.5));
      band.model_high.push_back(quantile(column, 0.975));
      for (std::size_t r = 0; r < model.size(); ++r) column[r] = noisy[r][i];
      band.noisy_low.push_back(quantile(column, 0.025));
      band.noisy_mid.push_back(quantile(column, 0.5));
      band.noisy_high.push_back(quantile(column, 0.975));
    }
    for (std::size_t j = 0; j < band.observed.size(); ++j) {
      for (std::size_t r = 0; r < model.size(); ++r) column[r] = at_observations[r][j];
      const double low = quantile(column, 0.025), high = quantile(column, 0.975);
      band.inside += band.observed[j] >= low && band.observed[j] <= high ? 1 : 0;
    }
    bands.push_back(std::move(band));
  }
  return bands;
}

std::string predictive_table(const std::vector<PredictiveBand>& bands) {
  std::string out =
      "experiment\ttime\tmodel_q2.5\tmodel_q50\tmodel_q97.5\tnoisy_q2.5\tnoisy_q50\tnoisy_q97.5\t"
      "observed\n";
  for (const PredictiveBand& b : bands) {
    // The band's times and the observations' merged in time order; an
    // observation at a band time shares its line.
    std::map<double, std::pair<long, long>> lines;  // time: (band index, observation index)
    for (std::size_t i = 0; i < b.times.size(); ++i) lines[b.times[i]] = {static_cast<long>(i), -1};
    for (std::size_t j = 0; j < b.observed_times.size(); ++j) {
      auto [it, added] = lines.try_emplace(b.observed_times[j], -1, static_cast<long>(j));
      if (!added) it->second.second = static_cast<long>(j);
    }
    for (const auto& [time, at] : lines) {
      out.append(b.experiment);
      for (const std::string& cell : {exact(time)}) {
        out.push_back('\t');
        out.append(cell);
      }
      for (const std::vector<double>* v :
           {&b.model_low, &b.model_mid, &b.model_high, &b.noisy_low, &b.noisy_mid, &b.noisy_high}) {
        out.push_back('\t');
        if (at.first >= 0 && !v->empty())
          out.append(exact((*v)[static_cast<std::size_t>(at.first)]));
      }
      out.push_back('\t');
      if (at.second >= 0) out.append(exact(b.observed[static_cast<std::size_t>(at.second)]));
      out.push_back('\n');
    }
  }
  return out;
}

}  // namespace lumora::fit
