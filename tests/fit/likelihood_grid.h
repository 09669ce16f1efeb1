// A likelihood of two parameters integrated on a grid: its mean, covariance
// and marginal quantiles on the parameters' scales, the reference that the
// standard errors of a fit are held against. The grid lies along the
// Cholesky factor of a guessed covariance (so that a narrow ridge falls on
// many nodes), and `hold` moves it until it holds the likelihood.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace lumora::fit::testing {

// A mean and covariance on the parameters' scales (log10 of a log-scaled one).
struct Spread {
  std::array<double, 2> mean;
  std::array<std::array<double, 2>, 2> cov;
};

// ln L at a point on the scales, up to a constant (near 0 at the peak).
using LogLikelihood = std::function<double(const std::array<double, 2>&)>;

inline constexpr double kGridReach = 6;  // sds of the guess, each way

// The likelihood at the nodes of an m x m grid over +-6 sds of `at`, along
// the columns of the Cholesky factor of at's covariance with axis `first`
// first: the grid's first coordinate moves that axis alone, so its marginal
// is a sum over the second.
struct Grid {
  Spread at;
  int first = 0, m = 0;
  std::vector<std::array<double, 2>> x;  // node a * m + b
  std::vector<double> likelihood;
};

inline Grid lay_grid(const LogLikelihood& log_likelihood, const Spread& at, int first, int m) {
  Grid grid{at, first, m, {}, {}};
  const int second = 1 - first;
  const double l11 = std::sqrt(at.cov[first][first]);
  const double l21 = at.cov[second][first] / l11;
  const double l22 = std::sqrt(std::max(0.0, at.cov[second][second] - l21 * l21));
  for (int a = 0; a < m; ++a) {
    for (int b = 0; b < m; ++b) {
      const double z1 = kGridReach * (2.0 * a / (m - 1) - 1);
      const double z2 = kGridReach * (2.0 * b / (m - 1) - 1);
      std::array<double, 2> x;
      x[first] = at.mean[first] + l11 * z1;
      x[second] = at.mean[second] + l21 * z1 + l22 * z2;
      grid.x.push_back(x);
      grid.likelihood.push_back(std::exp(log_likelihood(x)));
    }
  }
  return grid;
}

struct GridMoments {
  Spread spread;
  std::array<double, 2> sd_own{};  // sd in the parameter's own units (10^x on a log scale)
  double q025 = 0, q975 = 0;       // of the grid's first axis, on its scale
  double edge = 0;                 // the largest likelihood on the grid's edge, of the largest
  double nodes = 0;                // how many carry it: (sum w)^2 / sum w^2
};

// The moments on every node, or on every other one (every = 2): what a grid
// half as fine gives shows whether this one is fine enough.
inline GridMoments moments(const Grid& grid, std::array<bool, 2> log_scale, int every = 1) {
  const int m = grid.m;
  auto own = [&](int i, double x) { return log_scale[i] ? std::pow(10.0, x) : x; };
  double total = 0, squares = 0, peak = 0, edge = 0;
  std::array<double, 2> own_mean{};
  std::vector<double> marginal;  // of the first axis, at each value of the grid's first coordinate
  GridMoments r{};
  for (int a = 0; a < m; a += every) {
    marginal.push_back(0);
    for (int b = 0; b < m; b += every) {
      const double w = grid.likelihood[a * m + b];
      const auto& x = grid.x[a * m + b];
      marginal.back() += w;
      total += w;
      squares += w * w;
      peak = std::max(peak, w);
      if (a == 0 || b == 0 || a == m - 1 || b == m - 1) edge = std::max(edge, w);
      for (int i = 0; i < 2; ++i) {
        r.spread.mean[i] += w * x[i];
        own_mean[i] += w * own(i, x[i]);
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    r.spread.mean[i] /= total;
    own_mean[i] /= total;
  }
  for (int a = 0; a < m; a += every) {
    for (int b = 0; b < m; b += every) {
      const double w = grid.likelihood[a * m + b] / total;
      const auto& x = grid.x[a * m + b];
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
          r.spread.cov[i][j] += w * (x[i] - r.spread.mean[i]) * (x[j] - r.spread.mean[j]);
        }
        r.sd_own[i] += w * (own(i, x[i]) - own_mean[i]) * (own(i, x[i]) - own_mean[i]);
      }
    }
  }
  for (double& sd : r.sd_own) sd = std::sqrt(sd);
  r.edge = edge / peak;
  r.nodes = total * total / squares;
  // The marginal's distribution function by the trapezoid rule: the density
  // linear across each cell, the function quadratic there.
  std::vector<double> cdf(marginal.size(), 0.0);
  for (std::size_t k = 1; k < cdf.size(); ++k) {
    cdf[k] = cdf[k - 1] + (marginal[k - 1] + marginal[k]) / 2;
  }
  const double cell = 2 * kGridReach * every / (m - 1);
  const double l11 = std::sqrt(grid.at.cov[grid.first][grid.first]);
  auto quantile = [&](double q) {
    const double target = q * cdf.back();
    std::size_t k = 1;
    while (k + 1 < cdf.size() && cdf[k] < target) ++k;
    const double lo = marginal[k - 1], hi = marginal[k], need = target - cdf[k - 1];
    const double f = std::abs(hi - lo) <= 1e-12 * (hi + lo)
                         ? need / lo
                         : (std::sqrt(lo * lo + 2 * (hi - lo) * need) - lo) / (hi - lo);
    const double z = -kGridReach + cell * (static_cast<double>(k - 1) + f);
    return grid.at.mean[grid.first] + l11 * z;
  };
  r.q025 = quantile(0.025);
  r.q975 = quantile(0.975);
  return r;
}

// From a guess, the spread on a coarse grid (21 x 21) laid by the spread
// before it, until that grid holds the likelihood: on many nodes, little at
// its edge. A grid too small sees a flatter likelihood and grows, one too
// large or too coarse sees few nodes and shrinks (by at most ten a pass, so
// that one node alone does not end the search). Whatever the guess, the
// spread found is the likelihood's own.
inline Spread hold(const LogLikelihood& log_likelihood, Spread spread) {
  for (int pass = 0; pass < 12; ++pass) {
    const GridMoments coarse = moments(lay_grid(log_likelihood, spread, 0, 21), {false, false});
    const auto& cov = coarse.spread.cov;
    if (coarse.edge < 1e-4 && coarse.nodes > 20) return coarse.spread;
    std::array<double, 2> sd;
    for (int i = 0; i < 2; ++i)
      sd[i] = std::max(std::sqrt(cov[i][i]), std::sqrt(spread.cov[i][i]) / 10);
    const double rho = cov[0][1] / std::sqrt(cov[0][0] * cov[1][1]);
    const double r = std::isfinite(rho) ? std::clamp(rho, -0.9999, 0.9999) : 0;
    const double c = r * sd[0] * sd[1];
    spread = {coarse.spread.mean, {{{sd[0] * sd[0], c}, {c, sd[1] * sd[1]}}}};
  }
  return spread;
}

}  // namespace lumora::fit::testing
