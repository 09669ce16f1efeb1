#include "fit/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "fit/random.h"

namespace lumora::fit {

namespace {

// The statistic over the groups `chosen`, then over kBootstrapSamples
// resamplings of them with replacement.
Estimate bootstrap(std::size_t groups,
                   const std::function<double(std::span<const std::size_t>)>& stat,
                   Random& random) {
  std::vector<std::size_t> chosen(groups);
  for (std::size_t i = 0; i < groups; ++i) chosen[i] = i;
  Estimate estimate;
  estimate.value = stat(chosen);
  std::vector<double> draws;
  draws.reserve(kBootstrapSamples);
  for (int b = 0; b < kBootstrapSamples; ++b) {
    for (std::size_t& g : chosen) g = random.below(groups);
    const double draw = stat(chosen);
    if (std::isfinite(draw)) draws.push_back(draw);
  }
  if (draws.empty()) {
    estimate.low = estimate.high = estimate.value;
    return estimate;
  }
  std::sort(draws.begin(), draws.end());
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
  for (std::size_t t = 0; (t + 1) * per <= design.size() && (t + 1) * per <= values.size(); ++t) {
    std::vector<double> row(k);
    bool whole = true;
    for (std::size_t step = 0; step < k; ++step) {
      const std::size_t i = t * per + step;
      const double* before = design.point(i);
      const double* after = design.point(i + 1);
      std::size_t axis = 0;
      while (axis < k && before[axis] == after[axis]) ++axis;
      const double effect = (values[i + 1] - values[i]) / (after[axis] - before[axis]);
      whole = whole && std::isfinite(effect);
      row[axis] = effect;
    }
    if (whole) effects.insert(effects.end(), row.begin(), row.end());
  }
  const std::size_t trajectories = k == 0 ? 0 : effects.size() / k;
  Random random(seed);
  std::vector<MorrisIndex> indices(k);
  for (std::size_t axis = 0; axis < k; ++axis) {
    auto mean_of = [&](std::span<const std::size_t> chosen, bool absolute) {
      double sum = 0;
      for (std::size_t t : chosen) {
        const double e = effects[t * k + axis];
        sum += absolute ? std::abs(e) : e;
      }
      return sum / static_cast<double>(chosen.size());
    };
    auto sigma_of = [&](std::span<const std::size_t> chosen) {
      if (chosen.size() < 2) return 0.0;
      const double mean = mean_of(chosen, false);
      double sum = 0;
      for (std::size_t t : chosen) sum += std::pow(effects[t * k + axis] - mean, 2);
      return std::sqrt(sum / static_cast<double>(chosen.size() - 1));
    };
    if (trajectories == 0) {
      const double nan = std::nan("");
      indices[axis] = {{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}};
      continue;
    }
    indices[axis].mu = bootstrap(
        trajectories, [&](auto c) { return mean_of(c, false); }, random);
    indices[axis].mu_star = bootstrap(
        trajectories, [&](auto c) { return mean_of(c, true); }, random);
    indices[axis].sigma = bootstrap(trajectories, sigma_of, random);
  }
  return indices;
}

std::vector<SobolIndex> sobol_indices(std::size_t dimensions, std::span<const double> values,
                                      std::uint64_t seed) {
  const std::size_t k = dimensions;
  const std::size_t per = k + 2;
  // The base rows whose runs all have a value.
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; (row + 1) * per <= values.size(); ++row) {
    bool whole = true;
    for (std::size_t j = 0; j < per; ++j) whole = whole && std::isfinite(values[row * per + j]);
    if (whole) rows.push_back(row);
  }
  auto a = [&](std::size_t g) { return values[rows[g] * per]; };
  auto b = [&](std::size_t g) { return values[rows[g] * per + 1]; };
  auto ab = [&](std::size_t g, std::size_t i) { return values[rows[g] * per + 2 + i]; };
  auto variance = [&](std::span<const std::size_t> chosen) {
    double sum = 0, squares = 0;
    for (std::size_t g : chosen) {
      sum += a(g) + b(g);
      squares += a(g) * a(g) + b(g) * b(g);
    }
    const double n = 2.0 * static_cast<double>(chosen.size());
    const double mean = sum / n;
    return squares / n - mean * mean;
  };
  Random random(seed);
  std::vector<SobolIndex> indices(k);
  for (std::size_t i = 0; i < k; ++i) {
    auto first = [&](std::span<const std::size_t> chosen) {
      double sum = 0;
      for (std::size_t g : chosen) sum += b(g) * (ab(g, i) - a(g));
      return sum / static_cast<double>(chosen.size()) / variance(chosen);
    };
    auto total = [&](std::span<const std::size_t> chosen) {
      double sum = 0;
      for (std::size_t g : chosen) sum += (a(g) - ab(g, i)) * (a(g) - ab(g, i));
      return sum / (2.0 * static_cast<double>(chosen.size())) / variance(chosen);
    };
    if (rows.empty()) {
      const double nan = std::nan("");
      indices[i] = {{nan, nan, nan}, {nan, nan, nan}};
      continue;
    }
    indices[i].first = bootstrap(rows.size(), first, random);
    indices[i].total = bootstrap(rows.size(), total, random);
  }
  return indices;
}

}  // namespace lumora::fit
