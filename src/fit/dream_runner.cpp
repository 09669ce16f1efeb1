/*
 * Builds the sampled axes and their prior, turns a point into a log likelihood by running the
 * experiments, and drives the chains over such points. drive_dream connects a RunSession to
 * trace_chains, which asks Dream for proposals, takes each needed run from the store or from
 * dream_evaluate, and hands the density back to Dream. Chains advance in parallel within a
 * segment; storing, archive growth and progress happen between segments on the calling thread.
 */
#include "fit/dream_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "fit/convergence.h"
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

// The order is a contract: fitted parameters first, then the sampled sigmas in experiment order.
// dream_evaluate and predictive_bands both walk the axes this way. If only B of two experiments A
// and B samples its sigma, the one extra axis is sigma.B.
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
    // Log axes take their bounds in log10: 0.01 to 100 becomes -2 to 2, a uniform prior of width
    // 4.
    const double lo = log ? std::log10(p.min) : p.min, hi = log ? std::log10(p.max) : p.max;
    // The priors may be fewer than the axes or hold empty entries; those axes get the uniform
    // prior.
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
      // Taken before any continue below, so that a failed experiment still uses up its coordinate;
      // otherwise the next sampled sigma would be read from the wrong axis.
      sigma_value = to_value({"sigma", sigma.min, sigma.max, Scale::log}, point[sampled++]);
    }
    ExperimentResult result = run_experiment(experiment, study.fitted, record.values);
    // Added for failed experiments too, which keeps the metrics in step with the experiments. The
    // loop goes on after a failure, but the first one is reported.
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

// Without a store nothing is simulated: a run that the lookup does not find counts as zero
// likelihood, just as a failed one does.
DreamResult trace_chains(const Problem& problem, int threads, const RunLookup& stored,
                         const RunStore* store, const ChainProgress* progress) {
  const Study& study = problem.study();
  DreamResult result;
  result.chains = static_cast<std::size_t>(settings(problem).chains);
  // The division drops a remainder: 1003 runs on 8 chains make 125 steps. A burn_in of 0.5 then
  // gives first_kept = 62 and keeps 63.
  result.steps = static_cast<std::size_t>(study.runs) / result.chains;
  result.first_kept =
      static_cast<std::size_t>(settings(problem).burn_in * static_cast<double>(result.steps));
  result.axes = dream_axes(problem);
  const std::size_t chains = result.chains;
  const std::size_t d = result.axes.size();

  Dream dream(dream_prior(problem), chains, study.seed);
  StepPool pool(store == nullptr ? 1
                                 : std::max(1, std::min<int>(threads, settings(problem).chains)));
  result.states.resize(result.steps * chains);
  // One slot per chain, so that threads write to separate elements and need no lock.
  std::vector<std::vector<RunRecord>> fresh(chains);
  std::vector<std::size_t> proposals(chains, 0), accepted(chains, 0);

  // One chain from step `begin` to `end`, on whichever thread takes it.
  auto run_chain = [&](std::size_t c, std::size_t begin, std::size_t end) {
    ChainState state = begin > 0 ? result.state(begin - 1, c) : ChainState{};
    for (std::size_t step = begin; step < end; ++step) {
      const DreamProposal p = dream.propose(c);
      // The id does not depend on the total number of steps, so a longer study finds its earlier
      // runs again. Step 3 of chain 2 among 8 chains is run 26.
      const std::int64_t id = static_cast<std::int64_t>(step * chains + c);
      double likelihood = kMinusInfinity, density = kMinusInfinity;
      if (p.needs_density) {
        std::optional<RunOutcome> run = stored(id);
        if (!run && store != nullptr) {
          fresh[c].push_back(dream_evaluate(problem, id, p.point.data()));
          run = RunOutcome{fresh[c].back().ok, fresh[c].back().objective};
        }
        if (run && run->ok) {  // else zero likelihood: the chain stays
          likelihood = -run->objective;
          density = dream.prior().log_density(p.point.data()) + likelihood;
        }
      }
      const bool moved = dream.advance(c, p, density);
      if (step > 0) {
        ++proposals[c];
        accepted[c] += moved ? 1 : 0;
      }
      // A chain that stays keeps its previous state, run id included, so several steps can refer
      // to one run.
      if (moved) {
        state.run = id;
        state.log_posterior = dream.log_density(c);
        state.log_likelihood = likelihood;
        state.values.resize(d);
        for (std::size_t j = 0; j < d; ++j) {
          state.values[j] = to_value(result.axes[j], dream.state(c)[j]);
        }
      }
      result.states[step * chains + c] = state;
    }
  };
  // A segment ends where the archive next grows. The chains share the archive, so it may change
  // only while none of them is running; otherwise the proposals would depend on thread timing.
  for (std::size_t begin = 0; begin < result.steps;) {
    std::size_t end = begin + 1;
    while (end < result.steps && !Dream::archive_grows_after(end)) ++end;
    pool.run(chains, [&](std::size_t c) { run_chain(c, begin, end); });
    if (store != nullptr) {
      std::vector<RunRecord> records;
      for (std::vector<RunRecord>& chain : fresh) {
        for (RunRecord& record : chain) records.push_back(std::move(record));
        chain.clear();
      }
      (*store)(std::move(records));
    }
    if (Dream::archive_grows_after(end)) dream.grow_archive();
    begin = end;
    // States from end onwards are not filled yet, so progress also gets end and must not read past
    // it.
    if (progress) {
      result.proposals = result.accepted = 0;
      for (std::size_t c = 0; c < chains; ++c) {
        result.proposals += proposals[c];
        result.accepted += accepted[c];
      }
      (*progress)(result, end);
    }
  }
  result.proposals = result.accepted = 0;
  for (std::size_t c = 0; c < chains; ++c) {
    result.proposals += proposals[c];
    result.accepted += accepted[c];
  }
  return result;
}

// Judges the later half of the steps done so far, whatever the burn-in: after 101 steps, steps 50
// to 100.
double largest_rhat(const DreamResult& chains, std::size_t steps) {
  double largest = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t j = 0; j < chains.axes.size(); ++j) {
    Chains halves(chains.chains);
    for (std::size_t c = 0; c < chains.chains; ++c) {
      for (std::size_t s = steps / 2; s < steps; ++s) {
        halves[c].push_back(chains.state(s, c).values[j]);
      }
    }
    const double rhat = split_rhat(halves);
    if (std::isnan(rhat)) return rhat;  // chains that never moved: the worst of all
    // Written as a negation so that the first axis replaces the initial NaN, against which <= is
    // false.
    if (!(rhat <= largest)) largest = rhat;
  }
  return largest;
}

std::size_t drive_dream(RunSession& session, const Problem& problem) {
  const RunStore store = [&](std::vector<RunRecord>&& records) {
    session.store(std::move(records));
  };
  // Acceptance and the largest R-hat of the chains so far, once a second.
  auto last = std::chrono::steady_clock::now();
  const ChainProgress progress = [&](const DreamResult& so_far, std::size_t steps) {
    const auto now = std::chrono::steady_clock::now();
    // The last call skips the time limit, so the closing figures are shown.
    if (steps < so_far.steps && now - last < std::chrono::seconds(1)) return;
    last = now;
    const double rhat = largest_rhat(so_far, steps);
    const double acceptance = so_far.proposals > 0 ? 100.0 * static_cast<double>(so_far.accepted) /
                                                         static_cast<double>(so_far.proposals)
                                                   : 0.0;
    char text[64];
    if (std::isnan(rhat)) {
      std::snprintf(text, sizeof text, "acceptance %.0f%%  R-hat -", acceptance);
    } else {
      std::snprintf(text, sizeof text, "acceptance %.0f%%  R-hat %.2f", acceptance, rhat);
    }
    session.note(text);
  };
  const DreamResult chains = trace_chains(
      problem, session.threads(), [&](std::int64_t id) { return session.stored(id); }, &store,
      &progress);
  // Counts chain steps, including those whose run was already stored or needed no density.
  return chains.steps * chains.chains;
}

}  // namespace lumora::fit
