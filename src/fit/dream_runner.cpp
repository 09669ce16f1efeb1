#include "fit/dream_runner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fit/dream.h"
#include "fit/dream_study.h"
#include "fit/likelihood.h"
#include "fit/parameter_space.h"
#include "fit/step_pool.h"

namespace lumora::fit {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

const DreamSettings& settings(const Problem& problem) {
  return *settings_of<DreamSettings>(problem.study());
}

}  // namespace

std::vector<FittedParameter> dream_axes(const Problem& problem) {
  std::vector<FittedParameter> axes = problem.study().fitted;
  const auto& experiments = problem.experiments();
  for (std::size_t e = 0; e < experiments.size(); ++e) {
    const SigmaModel& sigma = settings(problem).sigma[e];
    if (sigma.kind != SigmaModel::Kind::sampled) continue;
    const std::string name =
        experiments.size() == 1 ? "sigma" : "sigma." + experiments[e].plan.label;
    axes.push_back({name, sigma.min, sigma.max, Scale::log});
  }
  return axes;
}

Prior dream_prior(const Problem& problem) {
  const std::vector<FittedParameter> axes = dream_axes(problem);
  const auto& priors = settings(problem).priors;
  std::vector<AxisPrior> out;
  for (std::size_t j = 0; j < axes.size(); ++j) {
    const FittedParameter& p = axes[j];
    const bool log = p.scale == Scale::log;
    const double lo = log ? std::log10(p.min) : p.min, hi = log ? std::log10(p.max) : p.max;
    const bool normal = j < priors.size() && priors[j];
    out.push_back(normal ? normal_prior(lo, hi, priors[j]->mean, priors[j]->sd)
                         : uniform_prior(hi - lo));
  }
  return Prior(std::move(out));
}

RunRecord dream_evaluate(const Problem& problem, std::int64_t id, const double* point) {
  const Study& study = problem.study();
  RunRecord record;
  record.id = id;
  record.values = to_values(study.fitted, point);
  record.objective = std::numeric_limits<double>::quiet_NaN();
  std::size_t sampled = study.fitted.size();  // the next sigma axis
  double log_likelihood = 0;
  for (std::size_t e = 0; e < problem.experiments().size(); ++e) {
    const Experiment& experiment = problem.experiments()[e];
    const SigmaModel& sigma = settings(problem).sigma[e];
    double sigma_value = 0;
    if (sigma.kind == SigmaModel::Kind::sampled) {
      sigma_value = to_value({"sigma", sigma.min, sigma.max, Scale::log}, point[sampled++]);
    }
    ExperimentResult result = run_experiment(experiment, study.fitted, record.values);
    record.metrics.push_back(result.metrics);
    if (!result.ok) {
      if (record.failure.empty()) record.failure = experiment.plan.label + ": " + result.failure;
      continue;
    }
    if (result.matches.empty()) {
      // No term at all would read as a perfect fit (ln L = 0).
      if (record.failure.empty()) {
        record.failure =
            experiment.plan.label + ": no observation has a model value to compare with";
      }
      continue;
    }
    log_likelihood += gaussian_log_likelihood(result.matches, sigma, sigma_value);
  }
  if (!record.failure.empty()) return record;
  if (!std::isfinite(log_likelihood)) {
    record.failure = "the likelihood is not finite";
    return record;
  }
  record.ok = true;
  record.objective = -log_likelihood;
  return record;
}

DreamResult trace_chains(const Problem& problem,
                         const std::function<const RunRecord*(std::int64_t)>& stored,
                         const std::function<void(const std::vector<Job>&)>& run) {
  const Study& study = problem.study();
  DreamResult result;
  result.chains = static_cast<std::size_t>(settings(problem).chains);
  result.steps = static_cast<std::size_t>(study.runs) / result.chains;
  result.first_kept =
      static_cast<std::size_t>(settings(problem).burn_in * static_cast<double>(result.steps));
  result.axes = dream_axes(problem);
  const std::size_t chains = result.chains;
  const std::size_t d = result.axes.size();

  Dream dream(dream_prior(problem), chains, study.seed);
  std::vector<ChainState> current(chains);
  std::vector<double> densities(chains), likelihoods(chains);
  result.states.reserve(result.steps * chains);
  std::vector<Job> jobs;
  for (std::size_t step = 0; step < result.steps; ++step) {
    const std::vector<DreamProposal> proposals = dream.propose();
    const std::int64_t first_id = static_cast<std::int64_t>(step * chains);
    jobs.clear();
    for (std::size_t c = 0; c < chains; ++c) {
      if (proposals[c].needs_density) {
        jobs.push_back({first_id + static_cast<std::int64_t>(c), proposals[c].point});
      }
    }
    run(jobs);
    for (std::size_t c = 0; c < chains; ++c) {
      densities[c] = likelihoods[c] = kMinusInfinity;
      if (!proposals[c].needs_density) continue;
      const RunRecord* record = stored(first_id + static_cast<std::int64_t>(c));
      if (record == nullptr || !record->ok) continue;  // zero likelihood: the chain stays
      likelihoods[c] = -record->objective;
      densities[c] = dream.prior().log_density(proposals[c].point.data()) + likelihoods[c];
    }
    const std::vector<bool> moved = dream.advance(proposals, densities);
    for (std::size_t c = 0; c < chains; ++c) {
      if (step > 0) ++result.proposals;
      if (!moved[c]) continue;
      if (step > 0) ++result.accepted;
      ChainState& state = current[c];
      state.run = first_id + static_cast<std::int64_t>(c);
      state.log_posterior = dream.log_density(c);
      state.log_likelihood = likelihoods[c];
      state.values.resize(d);
      for (std::size_t j = 0; j < d; ++j) {
        state.values[j] = to_value(result.axes[j], dream.state(c)[j]);
      }
    }
    result.states.insert(result.states.end(), current.begin(), current.end());
  }
  return result;
}

void drive_dream(RunSession& session, const Problem& problem) {
  // A step has at most one run per chain: more threads than chains idle.
  StepPool pool(std::max(1, std::min(session.threads(), settings(problem).chains)));
  std::vector<const Job*> missing;
  std::vector<RunRecord> records;
  trace_chains(
      problem, [&](std::int64_t id) { return session.stored(id); },
      [&](const std::vector<Job>& jobs) {
        missing.clear();
        for (const Job& job : jobs) {
          if (session.stored(job.id) == nullptr) missing.push_back(&job);
        }
        records.assign(missing.size(), RunRecord{});
        pool.run(missing.size(), [&](std::size_t i) {
          records[i] = dream_evaluate(problem, missing[i]->id, missing[i]->unit.data());
        });
        session.store(std::move(records));
      });
}

}  // namespace lumora::fit
