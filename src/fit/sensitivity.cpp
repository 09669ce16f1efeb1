/*
 * Turns the values of a design's runs into sensitivity indices, in the same stages for both
 * methods: leave out the incomplete groups of runs, compute the indices over the groups kept,
 * compute them again over resamplings of those groups, and pass both to interval(). The unit
 * resampled is a whole trajectory or base row, as its runs are used together. One lambda in each
 * method works from a list of group numbers, so the estimate and its draws share their formulas.
 * The values must stand in the order of the design's runs.
 */
#include "fit/sensitivity.h"

#include <algorithm>
#include <cmath>

#include "fit/random.h"

namespace lumora::fit {

namespace {

// The estimate with the 2.5% and 97.5% percentiles of its bootstrap draws.
Estimate interval(double value, std::vector<double>& draws) {
  // Without draws both bounds stay at the value itself, which may be NaN.
  Estimate estimate{value, value, value};
  if (draws.empty()) return estimate;
  std::sort(draws.begin(), draws.end());
  // Interpolates linearly between the two draws around the position. For 1000 draws and p = 0.025
  // the position is 24.975, so the result lies 97.5% of the way from draws[24] to draws[25].
  auto percentile = [&](double p) {
    const double at = p * static_cast<double>(draws.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, draws.size() - 1);
    return draws[below] + (at - static_cast<double>(below)) * (draws[above] - draws[below]);
  };
  estimate.low = percentile(0.025);
  estimate.high = percentile(0.975);
  return estimate;
}

}  // namespace

std::vector<MorrisIndex> morris_indices(const Design& design, std::span<const double> values,
                                        std::uint64_t seed) {
  const std::size_t k = design.dimensions;
  const std::size_t per = k + 1;
  // effects[t*k + axis]: the elementary effect of axis in trajectory t
  std::vector<double> effects;
  // With k = 3, trajectory 1 is points 4 to 7. A last trajectory cut short in the design or in the
  // values is not read.
  for (std::size_t t = 0; (t + 1) * per <= design.size() && (t + 1) * per <= values.size(); ++t) {
    std::vector<double> row(k);
    bool whole = true;
    for (std::size_t step = 0; step < k; ++step) {
      const std::size_t i = t * per + step;
      const double* before = design.point(i);
      const double* after = design.point(i + 1);
      // The axis is read off the two points, so a trajectory may move its axes in any order. Each
      // step must change one coordinate, and each axis must move once to fill its place in the
      // row.
      std::size_t axis = 0;
      while (axis < k && before[axis] == after[axis]) ++axis;
      const double effect = (values[i + 1] - values[i]) / (after[axis] - before[axis]);
      // A value that is not finite spoils the effects on both sides of it; the whole row is then
      // left out, so that effects keeps exactly k entries a trajectory.
      whole = whole && std::isfinite(effect);
      row[axis] = effect;
    }
    if (whole) effects.insert(effects.end(), row.begin(), row.end());
  }
  const std::size_t trajectories = k == 0 ? 0 : effects.size() / k;
  std::vector<MorrisIndex> indices(k);
  if (trajectories == 0) {
    const double nan = std::nan("");
    for (MorrisIndex& index : indices) index = {{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}};
    return indices;
  }
  // mu, mu* and sigma of every axis over the trajectories chosen: out[3 axis + 0..2].
  auto statistics = [&](std::span<const std::size_t> chosen, std::vector<double>& out) {
    out.assign(3 * k, 0.0);
    const double n = static_cast<double>(chosen.size());
    for (std::size_t axis = 0; axis < k; ++axis) {
      double sum = 0, absolute = 0;
      for (std::size_t t : chosen) {
        const double e = effects[t * k + axis];
        sum += e;
        absolute += std::abs(e);
      }
      const double mean = sum / n;
      double squares = 0;
      for (std::size_t t : chosen) {
        const double d = effects[t * k + axis] - mean;
        squares += d * d;
      }
      out[3 * axis] = mean;
      out[3 * axis + 1] = absolute / n;
      // The sample standard deviation; a single trajectory shows no spread and gets 0. Effects 2
      // and -2 give mu 0, mu* 2 and sigma sqrt(8), about 2.83.
      out[3 * axis + 2] = chosen.size() < 2 ? 0.0 : std::sqrt(squares / (n - 1));
    }
  };
  std::vector<std::size_t> chosen(trajectories);
  for (std::size_t t = 0; t < trajectories; ++t) chosen[t] = t;
  std::vector<double> point, draw;
  statistics(chosen, point);
  // Every statistic from the same resamplings of the trajectories.
  std::vector<std::vector<double>> draws(3 * k);
  Random random(seed);
  for (int b = 0; b < kBootstrapSamples; ++b) {
    // Drawn with replacement: a trajectory may count several times in a resampling, or not at all.
    for (std::size_t& t : chosen) t = random.below(trajectories);
    statistics(chosen, draw);
    for (std::size_t j = 0; j < 3 * k; ++j) {
      if (std::isfinite(draw[j])) draws[j].push_back(draw[j]);
    }
  }
  for (std::size_t axis = 0; axis < k; ++axis) {
    indices[axis].mu = interval(point[3 * axis], draws[3 * axis]);
    indices[axis].mu_star = interval(point[3 * axis + 1], draws[3 * axis + 1]);
    indices[axis].sigma = interval(point[3 * axis + 2], draws[3 * axis + 2]);
  }
  return indices;
}

std::vector<SobolIndex> sobol_indices(std::size_t dimensions, std::span<const double> values,
                                      std::uint64_t seed) {
  const std::size_t k = dimensions;
  const std::size_t per = k + 2;
  // The base rows whose runs all have a value.
  std::vector<std::size_t> rows;
  // With k = 3 a row has five values, so row 2 is values 10 to 14.
  for (std::size_t row = 0; (row + 1) * per <= values.size(); ++row) {
    bool whole = true;
    for (std::size_t j = 0; j < per; ++j) whole = whole && std::isfinite(values[row * per + j]);
    if (whole) rows.push_back(row);
  }
  std::vector<SobolIndex> indices(k);
  if (rows.empty()) {
    const double nan = std::nan("");
    for (SobolIndex& index : indices) index = {{nan, nan, nan}, {nan, nan, nan}};
    return indices;
  }
  // The values less their mean over every whole row: S1's sum of products
  // does not cancel a constant part of the output, whose share of its noise
  // would grow with the constant.
  double centre = 0;
  for (std::size_t row : rows) {
    for (std::size_t j = 0; j < per; ++j) centre += values[row * per + j];
  }
  centre /= static_cast<double>(rows.size() * per);
  // Packed without the rows left out: if rows is {0, 2}, g = 1 stands for base row 2.
  std::vector<double> centred(rows.size() * per);
  for (std::size_t g = 0; g < rows.size(); ++g) {
    for (std::size_t j = 0; j < per; ++j) centred[g * per + j] = values[rows[g] * per + j] - centre;
  }
  // S1 of every coordinate, then ST of every coordinate, over the rows chosen.
  auto estimates = [&](std::span<const std::size_t> chosen, std::vector<double>& out) {
    out.assign(2 * k, 0.0);
    double sum = 0, squares = 0;
    for (std::size_t g : chosen) {
      const double* f = centred.data() + g * per;  // A, B, then AB_i
      sum += f[0] + f[1];
      squares += f[0] * f[0] + f[1] * f[1];
      // A coordinate without influence leaves AB_i equal to A, so both of its sums stay 0.
      for (std::size_t i = 0; i < k; ++i) {
        out[i] += f[1] * (f[2 + i] - f[0]);
        out[k + i] += (f[0] - f[2 + i]) * (f[0] - f[2 + i]);
      }
    }
    const double n = static_cast<double>(chosen.size());
    // The centre was taken over the AB_i values too and over every whole row, so the A and B
    // values chosen here still have a mean of their own to subtract.
    const double mean = sum / (2 * n);
    const double variance = squares / (2 * n) - mean * mean;
    for (std::size_t i = 0; i < k; ++i) {
      out[i] = out[i] / n / variance;
      out[k + i] = out[k + i] / (2 * n) / variance;
    }
  };
  std::vector<std::size_t> chosen(rows.size());
  for (std::size_t g = 0; g < chosen.size(); ++g) chosen[g] = g;
  std::vector<double> point;
  estimates(chosen, point);
  // All indices from the same resamplings of the rows.
  std::vector<std::vector<double>> draws(2 * k);
  Random random(seed);
  std::vector<double> draw;
  for (int b = 0; b < kBootstrapSamples; ++b) {
    for (std::size_t& g : chosen) g = random.below(rows.size());
    estimates(chosen, draw);
    for (std::size_t j = 0; j < 2 * k; ++j) {
      // A resampling can have no variance, and its quotients are then not finite. They must stay
      // out of the draws: interval() sorts them, and NaN has no place in an order.
      if (std::isfinite(draw[j])) draws[j].push_back(draw[j]);
    }
  }
  for (std::size_t i = 0; i < k; ++i) {
    indices[i].first = interval(point[i], draws[i]);
    indices[i].total = interval(point[k + i], draws[k + i]);
  }
  return indices;
}

}  // namespace lumora::fit
