/*
 * Measures how far fitted parameters can move, in two independent ways: the spread of the runs
 * with a near-best objective, and a linearised estimate around given values. The second works in
 * the unit cube: it differences a residual callback at two steps per parameter, drops the
 * parameters without effect, inverts the normal matrix of the rest and scales the outcome back to
 * each parameter's units. The overload for a Problem only supplies that callback. A failure on the
 * way returns early with ok false and the figures still NaN.
 */
#include "fit/uncertainty.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "fit/parameter_space.h"

namespace lumora::fit {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kZ95 = 1.959963984540054;  // the normal's 97.5% quantile

// Of the largest column's norm: a column this small has no effect.
constexpr double kNoEffect = 1e-12;
// Columns at the two steps this far apart (of the larger norm) are not smooth.
constexpr double kNotSmooth = 0.2;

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
    // Relative to the largest entry, so the scale of the matrix does not matter. Written as a
    // negation so that a NaN pivot also counts as singular, as does an all-zero matrix, where 0 >
    // 0 fails. On this return the caller's matrix is left partly reduced.
    if (!(std::abs(a[pivot][col]) > 1e-14 * scale)) return false;
    std::swap(a[col], a[pivot]);
    std::swap(inverse[col], inverse[pivot]);
    // Copied first, because the loop overwrites a[col][col] while it is still dividing by it.
    const double d = a[col][col];
    for (std::size_t j = 0; j < n; ++j) {
      a[col][j] /= d;
      inverse[col][j] /= d;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col) continue;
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

double norm(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x * x;
  return std::sqrt(sum);
}

// The column of parameter i at a step: false when a run failed.
bool column(const Residuals& residuals, const std::vector<double>& centre, std::size_t i,
            double step, std::size_t n, std::vector<double>& out) {
  std::vector<double> up = centre, down = centre;
  // Clamped to the cube, so the divisor below is the distance really stepped: at centre 0 with
  // step 0.001, up is 0.001, down is 0 and the divisor is 0.001, not 0.002.
  up[i] = std::min(1.0, centre[i] + step);
  down[i] = std::max(0.0, centre[i] - step);
  std::vector<double> r_up, r_down;
  if (!residuals(up, r_up) || !residuals(down, r_down)) return false;
  // Residuals are paired by index, so points that yield different numbers of them cannot be
  // differenced.
  if (r_up.size() != n || r_down.size() != n) return false;
  out.resize(n);
  for (std::size_t j = 0; j < n; ++j) out[j] = (r_up[j] - r_down[j]) / (up[i] - down[i]);
  return true;
}

}  // namespace

std::string_view status_name(EstimateStatus status) {
  switch (status) {
    case EstimateStatus::no_effect:
      return "no effect";
    case EstimateStatus::not_smooth:
      return "not smooth";
    case EstimateStatus::ok:
      break;
  }
  return "ok";
}

Behavioural behavioural_set(const RunTable& runs, double best, double share) {
  Behavioural set;
  // The absolute value keeps the threshold above a negative best: with share 0.1, a best of 2
  // gives 2.2 and a best of -2 gives -1.8.
  set.threshold = best + share * std::abs(best);
  // Inverted limits, so that the first member sets both; they stay inverted when no run belongs.
  set.ranges.assign(runs.dimensions(), {HUGE_VAL, -HUGE_VAL});
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (!runs.ok(r) || runs.objective(r) > set.threshold) continue;
    ++set.runs;
    const std::span<const double> values = runs.values(r);
    for (std::size_t i = 0; i < values.size(); ++i) {
      set.ranges[i].low = std::min(set.ranges[i].low, values[i]);
      set.ranges[i].high = std::max(set.ranges[i].high, values[i]);
    }
  }
  return set;
}

LocalUncertainty local_uncertainty(const std::vector<FittedParameter>& fitted,
                                   const std::vector<double>& values, const Residuals& residuals) {
  const std::size_t k = fitted.size();
  LocalUncertainty result;
  result.estimates.resize(k);
  for (std::size_t i = 0; i < k; ++i) {
    // NaN instead of the struct's zeros, so that a figure left out by an early return cannot pass
    // for an exact result.
    result.estimates[i] = {values[i], kNaN, kNaN, kNaN, kNaN, EstimateStatus::ok};
  }
  result.correlation.assign(k, std::vector<double>(k, kNaN));
  std::vector<double> centre(k);
  for (std::size_t i = 0; i < k; ++i) {
    centre[i] = std::clamp(to_unit(fitted[i], values[i]), 0.0, 1.0);
  }
  std::vector<double> at_centre;
  if (!residuals(centre, at_centre)) return result;
  const std::size_t n = at_centre.size();
  std::vector<std::vector<double>> coarse(k), fine(k);
  double largest = 0;
  for (std::size_t i = 0; i < k; ++i) {
    if (!column(residuals, centre, i, kCoarseStep, n, coarse[i]) ||
        !column(residuals, centre, i, kFineStep, n, fine[i])) {
      return result;
    }
    largest = std::max({largest, norm(coarse[i]), norm(fine[i])});
  }
  std::vector<std::size_t> kept;  // the parameters with an effect
  // A second loop, because the test for no effect needs the largest norm over all the parameters.
  for (std::size_t i = 0; i < k; ++i) {
    const double a = norm(coarse[i]), b = norm(fine[i]);
    // Nil at either step: what the other step sees is rounding (or a step elsewhere).
    if (std::min(a, b) <= kNoEffect * largest) {
      result.estimates[i].status = EstimateStatus::no_effect;
      continue;
    }
    kept.push_back(i);
    std::vector<double> difference(n);
    double dot = 0;
    for (std::size_t j = 0; j < n; ++j) {
      difference[j] = coarse[i][j] - fine[i][j];
      dot += coarse[i][j] * fine[i][j];
    }
    // Parallel columns of norms 1.0 and 1.3 differ by 0.3, above 0.2 * 1.3 = 0.26, and are not
    // smooth. Such a parameter stays in kept and still gets its figures from the fine column; only
    // the status marks it.
    if (norm(difference) > kNotSmooth * std::max(a, b) || dot <= 0) {
      result.estimates[i].status = EstimateStatus::not_smooth;
    }
  }
  const std::size_t kk = kept.size();
  // Without more residuals than kept parameters the variance has no degrees of freedom, and the
  // unsigned n - kk below would be zero or wrap.
  if (kk == 0 || n <= kk) return result;
  std::vector<std::vector<double>> jtj(kk, std::vector<double>(kk, 0.0));
  for (std::size_t a = 0; a < kk; ++a) {
    for (std::size_t b = 0; b < kk; ++b) {
      for (std::size_t j = 0; j < n; ++j) jtj[a][b] += fine[kept[a]][j] * fine[kept[b]][j];
    }
  }
  if (!invert(jtj)) return result;
  double ssr = 0;
  for (double r : at_centre) ssr += r * r;
  const double s2 = ssr / static_cast<double>(n - kk);
  // Checked for every parameter before any figure is written, so a diagonal that rounding made
  // nonpositive does not leave the estimates half filled.
  for (std::size_t a = 0; a < kk; ++a) {
    if (!(jtj[a][a] > 0)) return result;
  }
  for (std::size_t a = 0; a < kk; ++a) {
    const std::size_t i = kept[a];
    const double in_cube = std::sqrt(s2 * jtj[a][a]);
    ParameterEstimate& e = result.estimates[i];
    if (fitted[i].scale == Scale::log) {
      // With bounds 1e-4 and 1e-2 the cube spans two decades, so in_cube 0.05 gives sigma10 0.1
      // and factor 1.57; a best of 1e-3 then has the interval 6.4e-4 to 1.57e-3.
      const double sigma10 = in_cube * (std::log10(fitted[i].max) - std::log10(fitted[i].min));
      e.std_error = e.best * std::numbers::ln10 * sigma10;
      e.factor = std::pow(10.0, kZ95 * sigma10);
      e.low = e.best / e.factor;
      e.high = e.best * e.factor;
    } else {
      // The interval is not cut at the parameter's bounds, and factor stays NaN here.
      e.std_error = in_cube * (fitted[i].max - fitted[i].min);
      e.low = e.best - kZ95 * e.std_error;
      e.high = e.best + kZ95 * e.std_error;
    }
    for (std::size_t b = 0; b < kk; ++b) {
      // s2 and the linear scale factors would cancel in this ratio, so the inverse is used as it
      // is.
      result.correlation[i][kept[b]] = jtj[a][b] / std::sqrt(jtj[a][a] * jtj[b][b]);
    }
  }
  result.ok = true;
  return result;
}

LocalUncertainty local_uncertainty(const Problem& problem, const std::vector<double>& values) {
  const auto& fitted = problem.study().fitted;
  return local_uncertainty(fitted, values,
                           [&](const std::vector<double>& unit, std::vector<double>& out) {
                             const std::vector<double> at = to_values(fitted, unit.data());
                             out.clear();
                             const auto results = problem.details(at);
                             for (std::size_t e = 0; e < results.size(); ++e) {
                               if (!results[e].ok) return false;
                               const double w = problem.experiments()[e].plan.weight;
                               for (const Match& m : results[e].matches) {
                                 // The root of the weights goes into the residual so that its
                                 // square carries the full weight in both J'J and SSR.
                                 out.push_back(std::sqrt(w * m.weight) * (m.model - m.observed));
                               }
                             }
                             return true;
                           });
}

}  // namespace lumora::fit
