/*
 * Measures how well a fit pins its parameters down, in two independent ways. One filters finished
 * runs by objective and records the span of each parameter among those kept. The other runs the
 * model afresh around one point: weighted residuals at the centre and at two shifted points per
 * parameter give a Jacobian, whose normal matrix is inverted into standard errors and
 * correlations. Any step that fails returns early with ok still false, so the other fields count
 * only when ok is true.
 */
#include "fit/uncertainty.h"

#include <algorithm>
#include <cmath>

#include "fit/parameter_space.h"

namespace lumora::fit {

namespace {

// The step of the differences, in units of the cube.
constexpr double kStep = 1e-4;

// The residuals come out experiment by experiment, match by match. The Jacobian subtracts two such
// lists index by index, so this order must not vary between calls. On false, out may hold part of
// a list.
bool residuals(const Problem& problem, const std::vector<double>& unit, std::vector<double>& out) {
  const std::vector<double> values = to_values(problem.study().fitted, unit.data());
  out.clear();
  const auto results = problem.details(values);
  for (std::size_t e = 0; e < results.size(); ++e) {
    if (!results[e].ok) return false;
    const double w = problem.experiments()[e].plan.weight;
    for (const Match& m : results[e].matches) {
      out.push_back(std::sqrt(w * m.weight) * (m.model - m.observed));
    }
  }
  return true;
}

// Inverts a small symmetric matrix by Gauss-Jordan with partial pivoting; false if singular.
bool invert(std::vector<std::vector<double>>& a) {
  const std::size_t n = a.size();
  std::vector<std::vector<double>> inverse(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inverse[i][i] = 1;
  double scale = 0;
  for (const auto& row : a) {
    for (double x : row) scale = std::max(scale, std::abs(x));
  }
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r) {
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    }
    // The negated test also rejects a NaN pivot and the all-zero matrix, where scale is 0 and 0 >
    // 0 is false.
    if (!(std::abs(a[pivot][col]) > 1e-14 * scale)) return false;
    std::swap(a[col], a[pivot]);
    std::swap(inverse[col], inverse[pivot]);
    const double d = a[col][col];
    for (std::size_t j = 0; j < n; ++j) {
      a[col][j] /= d;
      inverse[col][j] /= d;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      // Copied first: the pass with j == col zeroes a[r][col], while later columns still need the
      // factor.
      const double f = a[r][col];
      for (std::size_t j = 0; j < n; ++j) {
        a[r][j] -= f * a[col][j];
        inverse[r][j] -= f * inverse[col][j];
      }
    }
  }
  a = std::move(inverse);
  return true;
}

}  // namespace

Behavioural behavioural_set(const std::vector<RunRecord>& runs, double best, double share,
                            std::size_t parameters) {
  Behavioural set;
  // With share 0.05, a best of 0.2 gives 0.21 and a best of -0.8 gives -0.76; without abs, a
  // negative best would put the threshold below itself.
  set.threshold = best + share * std::abs(best);
  // Inverted limits, so the first run kept sets both; if none is kept, low stays above high.
  set.ranges.assign(parameters, {HUGE_VAL, -HUGE_VAL});
  for (const RunRecord& run : runs) {
    if (!run.ok || run.objective > set.threshold) continue;
    ++set.runs;
    for (std::size_t i = 0; i < parameters; ++i) {
      set.ranges[i].low = std::min(set.ranges[i].low, run.values[i]);
      set.ranges[i].high = std::max(set.ranges[i].high, run.values[i]);
    }
  }
  return set;
}

LocalUncertainty local_uncertainty(const Problem& problem, const std::vector<double>& values) {
  const auto& fitted = problem.study().fitted;
  const std::size_t k = fitted.size();
  LocalUncertainty result;
  std::vector<double> centre(k);
  for (std::size_t i = 0; i < k; ++i)
    centre[i] = std::clamp(to_unit(fitted[i], values[i]), 0.0, 1.0);
  std::vector<double> at_centre;
  if (!residuals(problem, centre, at_centre)) return result;
  const std::size_t n = at_centre.size();
  // The variance below divides by n - k, which must be positive; both are unsigned.
  if (n <= k) return result;
  std::vector<std::vector<double>> jacobian(k);  // column per parameter
  for (std::size_t i = 0; i < k; ++i) {
    // Inside the cube: one-sided at a bound.
    std::vector<double> up = centre, down = centre;
    up[i] = std::min(1.0, centre[i] + kStep);
    down[i] = std::max(0.0, centre[i] - kStep);
    std::vector<double> r_up, r_down;
    if (!residuals(problem, up, r_up) || !residuals(problem, down, r_down)) return result;
    if (r_up.size() != n || r_down.size() != n) return result;
    jacobian[i].resize(n);
    // Divided by the distance really stepped: 2e-4 inside the cube, 1e-4 when the centre lies on a
    // bound.
    for (std::size_t j = 0; j < n; ++j) jacobian[i][j] = (r_up[j] - r_down[j]) / (up[i] - down[i]);
  }
  std::vector<std::vector<double>> jtj(k, std::vector<double>(k, 0.0));
  for (std::size_t a = 0; a < k; ++a) {
    for (std::size_t b = 0; b < k; ++b) {
      for (std::size_t j = 0; j < n; ++j) jtj[a][b] += jacobian[a][j] * jacobian[b][j];
    }
  }
  if (!invert(jtj)) return result;
  double ssr = 0;
  for (double r : at_centre) ssr += r * r;
  const double s2 = ssr / static_cast<double>(n - k);
  result.standard_errors.resize(k);
  result.correlation.assign(k, std::vector<double>(k, 0.0));
  for (std::size_t a = 0; a < k; ++a) {
    if (!(jtj[a][a] > 0)) return result;
    result.standard_errors[a] = std::sqrt(s2 * jtj[a][a]);
  }
  for (std::size_t a = 0; a < k; ++a) {
    for (std::size_t b = 0; b < k; ++b) {
      // The factor s2 would cancel here, so the bare inverse is enough.
      result.correlation[a][b] = jtj[a][b] / std::sqrt(jtj[a][a] * jtj[b][b]);
    }
  }
  result.ok = true;
  return result;
}

}  // namespace lumora::fit
