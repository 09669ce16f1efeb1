/*
 * Turns the finished chains of a DreamResult into tables and text. posterior_summary condenses the
 * kept states into one PosteriorAxis per axis, and the estimates columns, the warning and the
 * console summary work from that vector, while posterior_table writes out the states themselves.
 * Index j means the same axis in the result's axes, in a state's values and in the summary, so the
 * three must come from the same chains.
 */
#include "fit/dream_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fit/convergence.h"
#include "fit/results.h"

namespace lumora::fit {
namespace {

std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

std::string short_number(double value) {
  return std::isnan(value) ? std::string("-") : format("%.6g", value);
}

std::string cell(double value) { return std::isnan(value) ? std::string() : exact(value); }

// Text that already fills the width still gets one space, so neighbouring columns cannot run
// together: "R-hat" at width 8 gets three spaces, a 14-character name at width 12 gets one and
// shifts the rest of its line.
std::string padded(std::string text, std::size_t width) {
  text.append(text.size() < width ? width - text.size() : 1, ' ');
  return text;
}

// The sorted values' quantile p, by linear interpolation between order
// statistics (R's type 7).
double quantile(const std::vector<double>& sorted, double p) {
  // Needs at least one value, since size() - 1 is unsigned. Five values and p = 0.025 give at =
  // 0.1, a tenth of the way from the first to the second.
  const double at = p * static_cast<double>(sorted.size() - 1);
  const std::size_t low = static_cast<std::size_t>(at);
  if (low + 1 >= sorted.size()) return sorted.back();
  return sorted[low] + (at - static_cast<double>(low)) * (sorted[low + 1] - sorted[low]);
}

}  // namespace

std::vector<PosteriorAxis> posterior_summary(const DreamResult& result) {
  std::vector<PosteriorAxis> out;
  for (std::size_t j = 0; j < result.axes.size(); ++j) {
    PosteriorAxis axis;
    axis.name = result.axes[j].key;
    // R-hat and ESS need the draws chain by chain and in step order; the mean, sd and quantiles
    // use a pooled copy, which can be sorted without disturbing that order.
    Chains chains(result.chains);
    std::vector<double> pooled;
    for (std::size_t c = 0; c < result.chains; ++c) {
      for (std::size_t s = result.first_kept; s < result.steps; ++s) {
        chains[c].push_back(result.state(s, c).values[j]);
      }
      pooled.insert(pooled.end(), chains[c].begin(), chains[c].end());
    }
    const double n = static_cast<double>(pooled.size());
    double mean = 0;
    for (double v : pooled) mean += v;
    mean /= n;
    double ss = 0;
    for (double v : pooled) ss += (v - mean) * (v - mean);
    std::sort(pooled.begin(), pooled.end());
    axis.mean = mean;
    axis.sd = pooled.size() > 1 ? std::sqrt(ss / (n - 1)) : std::nan("");
    axis.q025 = quantile(pooled, 0.025);
    axis.q50 = quantile(pooled, 0.5);
    axis.q975 = quantile(pooled, 0.975);
    axis.rhat = split_rhat(chains);
    axis.ess = bulk_ess(chains);
    out.push_back(axis);
  }
  return out;
}

const ChainState* map_state(const DreamResult& result) {
  const ChainState* best = nullptr;
  // With steps in the outer loop and a strict comparison, a tie within one step goes to the lower
  // chain number. The pointer returned refers into result and is valid only as long as its states
  // are.
  for (std::size_t s = result.first_kept; s < result.steps; ++s) {
    for (std::size_t c = 0; c < result.chains; ++c) {
      const ChainState& state = result.state(s, c);
      if (std::isfinite(state.log_posterior) &&
          (best == nullptr || state.log_posterior > best->log_posterior)) {
        best = &state;
      }
    }
  }
  return best;
}

std::string posterior_table(const DreamResult& result) {
  std::string out = "chain\tstep\tlog_posterior\tlog_likelihood";
  for (const FittedParameter& axis : result.axes) out += "\t" + axis.key;
  out += "\trun\n";
  for (std::size_t c = 0; c < result.chains; ++c) {
    // The step printed counts from the chain's start, so the first line shows first_kept and not
    // 0. A rejected proposal repeats the state before it, run id included.
    for (std::size_t s = result.first_kept; s < result.steps; ++s) {
      const ChainState& state = result.state(s, c);
      // Appended cell by cell: GCC 12 warns falsely of overlapping copies in a + b + ... chain.
      for (const std::string& text : {std::to_string(c), std::to_string(s),
                                      cell(state.log_posterior), cell(state.log_likelihood)}) {
        out.append(text);
        out.push_back('\t');
      }
      for (double v : state.values) {
        out.append(exact(v));
        out.push_back('\t');
      }
      out.append(std::to_string(state.run));
      out.push_back('\n');
    }
  }
  return out;
}

void add_posterior_columns(const DreamResult& result, const std::vector<PosteriorAxis>& posterior,
                           EstimatesTable& table) {
  // The rows already there are taken to be the first axes, in order. With three rows and five
  // posterior axes, rows are added for axes 3 and 4, so that each column's cells match the rows.
  for (std::size_t j = table.parameters().size(); j < posterior.size(); ++j) {
    table.add_row(posterior[j].name);
  }
  const ChainState* best = map_state(result);
  auto column = [&](const char* name, auto value) {
    std::vector<std::string> cells;
    for (std::size_t j = 0; j < posterior.size(); ++j) cells.push_back(estimate_cell(value(j)));
    table.add(name, std::move(cells));
  };
  column("map", [&](std::size_t j) { return best ? best->values[j] : std::nan(""); });
  column("post_mean", [&](std::size_t j) { return posterior[j].mean; });
  column("post_sd", [&](std::size_t j) { return posterior[j].sd; });
  column("post_q2.5", [&](std::size_t j) { return posterior[j].q025; });
  column("post_q50", [&](std::size_t j) { return posterior[j].q50; });
  column("post_q97.5", [&](std::size_t j) { return posterior[j].q975; });
  column("rhat", [&](std::size_t j) { return posterior[j].rhat; });
  column("ess", [&](std::size_t j) { return std::round(posterior[j].ess); });
}

std::optional<std::string> rhat_warning(const std::vector<PosteriorAxis>& posterior) {
  const PosteriorAxis* worst = nullptr;
  for (const PosteriorAxis& a : posterior) {
    // A NaN R-hat (chains that never moved) is the worst of all.
    if (std::isnan(a.rhat) || a.rhat > kRhatLimit) {
      // Once worst is NaN no number displaces it: R-hats of 1.20, NaN and 1.40 name the second
      // axis. Among several NaN axes the last is named.
      if (worst == nullptr || std::isnan(a.rhat) ||
          (!std::isnan(worst->rhat) && a.rhat > worst->rhat)) {
        worst = &a;
      }
    }
  }
  if (worst == nullptr) return std::nullopt;
  return "not converged (R-hat " +
         (std::isnan(worst->rhat) ? std::string("-") : format("%.2f", worst->rhat)) + " for " +
         worst->name + "): run again with more runs; it continues the chains";
}

std::string dream_summary(const DreamResult& result, const std::vector<PosteriorAxis>& posterior) {
  // trace_chains leaves step 0 out of the proposals, so 8 chains of 100 steps count 792, and
  // chains of a single step count none.
  const double acceptance = result.proposals > 0 ? static_cast<double>(result.accepted) /
                                                       static_cast<double>(result.proposals)
                                                 : std::nan("");
  std::string out = "\ndream: " + std::to_string(result.chains) + " chains of " +
                    std::to_string(result.steps) + " steps, " +
                    std::to_string(result.steps - result.first_kept) + " kept, acceptance " +
                    format("%.1f%%", 100 * acceptance) + "\n";
  const ChainState* best = map_state(result);
  // The table below reads best->values, so the summary has to end here without such a state.
  if (best == nullptr) return out + "no kept state has a finite posterior\n";
  out += "maximum a posteriori: run " + std::to_string(best->run) + ", log posterior " +
         short_number(best->log_posterior) + "\n\n";
  out += padded("parameter", 12) + padded("map", 12) + padded("mean", 12) + padded("sd", 12) +
         padded("2.5%", 12) + padded("50%", 12) + padded("97.5%", 12) + padded("R-hat", 8) +
         "ESS\n";
  for (std::size_t j = 0; j < posterior.size(); ++j) {
    const PosteriorAxis& a = posterior[j];
    out += padded(a.name, 12) + padded(short_number(best->values[j]), 12) +
           padded(short_number(a.mean), 12) + padded(short_number(a.sd), 12) +
           padded(short_number(a.q025), 12) + padded(short_number(a.q50), 12) +
           padded(short_number(a.q975), 12) +
           padded(std::isnan(a.rhat) ? "-" : format("%.3f", a.rhat), 8) +
           (std::isnan(a.ess) ? "-" : format("%.0f", a.ess)) + "\n";
  }
  return out;
}

}  // namespace lumora::fit
