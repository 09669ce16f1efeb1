#include "fit/convergence.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "fit/normal_quantile.h"

namespace lumora::fit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each chain cut into its first and second half (the middle draw of an odd
// length left out), so that a trend within the chains shows as disagreement.
Chains split(const Chains& chains) {
  Chains halves;
  for (const std::vector<double>& chain : chains) {
    const std::size_t half = chain.size() / 2;
    halves.emplace_back(chain.begin(), chain.begin() + half);
    halves.emplace_back(chain.end() - half, chain.end());
  }
  return halves;
}

// The draws replaced by the normal quantiles of their pooled ranks (ties
// share their mean rank): z = Phi^-1((r - 3/8) / (S + 1/4)).
Chains rank_normalise(const Chains& chains) {
  std::vector<std::pair<double, std::size_t>> pooled;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    for (std::size_t i = 0; i < chains[c].size(); ++i) pooled.push_back({chains[c][i], c});
  }
  std::vector<std::size_t> order(pooled.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return pooled[a].first < pooled[b].first; });
  const double total = static_cast<double>(pooled.size());
  std::vector<double> z(pooled.size());
  for (std::size_t lo = 0; lo < order.size();) {
    std::size_t hi = lo;
    while (hi < order.size() && pooled[order[hi]].first == pooled[order[lo]].first) ++hi;
    const double rank = 0.5 * static_cast<double>(lo + 1 + hi);  // mean of ranks lo+1 .. hi
    const double normal = normal_quantile((rank - 0.375) / (total + 0.25));
    for (std::size_t k = lo; k < hi; ++k) z[order[k]] = normal;
    lo = hi;
  }
  Chains out(chains.size());
  std::size_t k = 0;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    for (std::size_t i = 0; i < chains[c].size(); ++i) out[c].push_back(z[k++]);
  }
  return out;
}

double mean(const std::vector<double>& x) {
  return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

// The classic R-hat of chains of equal length n >= 2.
double rhat(const Chains& chains) {
  const double n = static_cast<double>(chains[0].size());
  const double m = static_cast<double>(chains.size());
  std::vector<double> means;
  double within = 0;
  for (const std::vector<double>& chain : chains) {
    const double mu = mean(chain);
    means.push_back(mu);
    double ss = 0;
    for (double x : chain) ss += (x - mu) * (x - mu);
    within += ss / (n - 1);
  }
  within /= m;
  const double grand = mean(means);
  double between = 0;  // B / n: the variance of the chains' means
  for (double mu : means) between += (mu - grand) * (mu - grand);
  between = m > 1 ? between / (m - 1) : 0;
  if (!(within > 0)) return kNaN;
  return std::sqrt(((n - 1) / n * within + between) / within);
}

bool usable(const Chains& chains) {
  if (chains.empty() || chains[0].size() < 4) return false;
  for (const std::vector<double>& chain : chains) {
    if (chain.size() != chains[0].size()) return false;
  }
  return true;
}

// The effective sample size of chains of equal length, as in the paper's
// reference code: autocovariances lag by lag until Geyer's pairs turn negative.
double ess(const Chains& chains) {
  const std::size_t m = chains.size();
  const std::size_t n = chains[0].size();
  std::vector<double> means(m);
  for (std::size_t c = 0; c < m; ++c) means[c] = mean(chains[c]);
  // The chains' autocovariance at a lag (divided by n), averaged over chains.
  auto autocovariance = [&](std::size_t lag) {
    double total = 0;
    for (std::size_t c = 0; c < m; ++c) {
      double s = 0;
      for (std::size_t i = 0; i + lag < n; ++i) {
        s += (chains[c][i] - means[c]) * (chains[c][i + lag] - means[c]);
      }
      total += s / static_cast<double>(n);
    }
    return total / static_cast<double>(m);
  };
  const double dn = static_cast<double>(n);
  const double mean_var = autocovariance(0) * dn / (dn - 1);
  double var_plus = mean_var * (dn - 1) / dn;
  if (m > 1) {
    const double grand = mean(means);
    double b = 0;
    for (double mu : means) b += (mu - grand) * (mu - grand);
    var_plus += b / static_cast<double>(m - 1);
  }
  if (!(var_plus > 0)) return kNaN;
  auto rho = [&](std::size_t lag) { return 1 - (mean_var - autocovariance(lag)) / var_plus; };
  std::vector<double> rho_hat(n, 0.0);
  rho_hat[0] = 1;
  double even = 1, odd = rho(1);
  rho_hat[1] = odd;
  std::size_t t = 1;
  while (t + 5 < n && even + odd > 0) {
    even = rho(t + 1);
    odd = rho(t + 2);
    if (even + odd >= 0) {
      rho_hat[t + 1] = even;
      rho_hat[t + 2] = odd;
    }
    t += 2;
  }
  const std::size_t max_t = t;
  if (even > 0 && max_t + 1 < n) rho_hat[max_t + 1] = even;
  // Geyer's initial monotone sequence: the sums of pairs may not grow.
  for (t = 1; t + 2 <= max_t; t += 2) {
    if (rho_hat[t + 1] + rho_hat[t + 2] > rho_hat[t - 1] + rho_hat[t]) {
      rho_hat[t + 1] = rho_hat[t + 2] = (rho_hat[t - 1] + rho_hat[t]) / 2;
    }
  }
  double tau = -1;
  for (t = 0; t <= max_t; ++t) tau += 2 * rho_hat[t];
  if (max_t + 1 < n) tau += rho_hat[max_t + 1];
  const double draws = static_cast<double>(m) * dn;
  tau = std::max(tau, 1 / std::log10(draws));  // the paper's bound for antithetic chains
  return draws / tau;
}

}  // namespace

double split_rhat(const Chains& chains) {
  if (!usable(chains)) return kNaN;
  const Chains halves = split(chains);
  const double bulk = rhat(rank_normalise(halves));
  // Folded: the distance of each draw from the pooled median.
  std::vector<double> pooled;
  for (const std::vector<double>& h : halves) pooled.insert(pooled.end(), h.begin(), h.end());
  std::sort(pooled.begin(), pooled.end());
  const std::size_t s = pooled.size();
  const double median = s % 2 ? pooled[s / 2] : 0.5 * (pooled[s / 2 - 1] + pooled[s / 2]);
  Chains folded = halves;
  for (std::vector<double>& h : folded) {
    for (double& x : h) x = std::abs(x - median);
  }
  const double tail = rhat(rank_normalise(folded));
  if (std::isnan(bulk) || std::isnan(tail)) return kNaN;
  return std::max(bulk, tail);
}

double bulk_ess(const Chains& chains) {
  if (!usable(chains)) return kNaN;
  return ess(rank_normalise(split(chains)));
}

}  // namespace lumora::fit
