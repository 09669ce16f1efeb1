#include "fit/dream.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fit/step_random.h"

namespace lumora::fit {
namespace {

// The archive's prior draws take a stream of their own, apart from the chains'.
constexpr std::uint64_t kArchiveStream = UINT64_MAX;

constexpr double kNoiseSd = 1e-6;         // of the DE step's epsilon: variance 1e-12, in box units
constexpr double kLambdaHalfWidth = 0.1;  // (1 + lambda), lambda ~ U(-0.1, 0.1)

// `count` distinct indices below n (count <= n <= 3 members taken at most),
// each uniform over those not yet taken.
void distinct(StepRandom& random, std::size_t n, std::size_t count, std::size_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    // The i-th free index: step over the taken ones, smallest first.
    std::size_t taken[3];
    std::copy(out, out + k, taken);
    std::sort(taken, taken + k);
    std::size_t i = random.below(n - k);
    for (std::size_t j = 0; j < k; ++j) {
      if (i >= taken[j]) ++i;
    }
    out[k] = i;
  }
}

}  // namespace

Dream::Dream(Prior prior, std::size_t chains, std::uint64_t seed)
    : prior_(std::move(prior)), chains_(chains), seed_(seed) {
  const std::size_t d = dimensions();
  const std::size_t members = kArchivePerDimension * d;
  archive_.resize(members * d);
  std::vector<double> uniforms(d);
  for (std::size_t m = 0; m < members; ++m) {
    StepRandom random(seed_, kArchiveStream, m);
    for (double& u : uniforms) u = random.uniform();
    prior_.draw(uniforms.data(), archive_.data() + m * d);
  }
  states_.assign(chains_ * d, 0.0);
  steps_.assign(chains_, 0);
  log_densities_.assign(chains_, -std::numeric_limits<double>::infinity());
}

std::span<const double> Dream::state(std::size_t chain) const {
  return {states_.data() + chain * dimensions(), dimensions()};
}

std::vector<DreamProposal> Dream::propose() const {
  std::vector<DreamProposal> proposals;
  proposals.reserve(chains_);
  for (std::size_t c = 0; c < chains_; ++c) proposals.push_back(propose(c));
  return proposals;
}

DreamProposal Dream::propose(std::size_t chain) const {
  const std::size_t d = dimensions();
  StepRandom random(seed_, chain, steps_[chain]);
  DreamProposal p;
  p.point.resize(d);
  if (steps_[chain] == 0) {
    std::vector<double> uniforms(d);
    for (double& u : uniforms) u = random.uniform();
    prior_.draw(uniforms.data(), p.point.data());
    return p;
  }
  const std::span<const double> x = state(chain);
  const std::size_t members = archive_size();
  if (random.uniform() < kSnookerShare) {
    // The snooker update: a jump along the line through x and an archive
    // member z, as long as the projections of two other members onto that
    // line are apart, times gamma ~ U(1.2, 2.2).
    std::size_t picked[3];
    distinct(random, members, 3, picked);
    const double* z = member(picked[0]);
    const double* z1 = member(picked[1]);
    const double* z2 = member(picked[2]);
    const double gamma = 1.2 + random.uniform();
    double ee = 0, e1 = 0, e2 = 0;
    for (std::size_t j = 0; j < d; ++j) {
      const double e = x[j] - z[j];
      ee += e * e;
      e1 += (z1[j] - z[j]) * e;
      e2 += (z2[j] - z[j]) * e;
    }
    if (ee == 0) {
      p.point.assign(x.begin(), x.end());
      p.needs_density = false;
      return p;
    }
    const double along = gamma * (e1 - e2) / ee;
    double distance2 = 0;  // |x' - z|^2
    for (std::size_t j = 0; j < d; ++j) {
      p.point[j] = x[j] + along * (x[j] - z[j]);
      const double e = p.point[j] - z[j];
      distance2 += e * e;
    }
    // The proposal moves x along a line through z: the ratio of the densities
    // of that move is (|x' - z| / |x - z|)^(d - 1), without which the chain
    // would not keep the target.
    p.log_factor = 0.5 * static_cast<double>(d - 1) * std::log(distance2 / ee);
  } else {
    // The differential-evolution step on a subset of the axes chosen by the
    // crossover share CR.
    const double crossover = static_cast<double>(1 + random.below(3)) / 3.0;
    std::vector<bool> updated(d);
    std::size_t count = 0;
    for (std::size_t j = 0; j < d; ++j) {
      updated[j] = random.uniform() < crossover;
      count += updated[j];
    }
    if (count == 0) {
      updated[random.below(d)] = true;
      count = 1;
    }
    const double gamma = random.uniform() < kUnitJumpShare
                             ? 1.0
                             : 2.38 / std::sqrt(2.0 * static_cast<double>(count));
    std::size_t picked[2];
    distinct(random, members, 2, picked);
    const double* z1 = member(picked[0]);
    const double* z2 = member(picked[1]);
    for (std::size_t j = 0; j < d; ++j) {
      p.point[j] = x[j];
      if (!updated[j]) continue;
      const double lambda = kLambdaHalfWidth * (2 * random.uniform() - 1);
      p.point[j] += (1 + lambda) * gamma * (z1[j] - z2[j]) + kNoiseSd * random.normal();
    }
  }
  p.log_uniform = std::log(1.0 - random.uniform());  // of a U in (0, 1]: finite
  for (double v : p.point) {
    if (!(v >= 0 && v <= 1)) p.needs_density = false;
  }
  return p;
}

bool Dream::advance(std::size_t c, const DreamProposal& p, double proposed) {
  bool accept;
  if (steps_[c] == 0) {
    accept = true;  // the chain starts where the prior put it, whatever its density
  } else if (!p.needs_density || !(proposed > -std::numeric_limits<double>::infinity())) {
    accept = false;  // outside the box, or a failed evaluation: zero density
  } else if (!(log_densities_[c] > -std::numeric_limits<double>::infinity())) {
    accept = true;  // any possible point beats an impossible one
  } else {
    accept = p.log_uniform < proposed - log_densities_[c] + p.log_factor;
  }
  ++steps_[c];
  if (!accept) return false;
  std::copy(p.point.begin(), p.point.end(), states_.begin() + c * dimensions());
  log_densities_[c] = std::isnan(proposed) ? -std::numeric_limits<double>::infinity() : proposed;
  return true;
}

void Dream::grow_archive() { archive_.insert(archive_.end(), states_.begin(), states_.end()); }

std::vector<bool> Dream::advance(const std::vector<DreamProposal>& proposals,
                                 std::span<const double> log_densities) {
  std::vector<bool> moved(chains_);
  for (std::size_t c = 0; c < chains_; ++c) moved[c] = advance(c, proposals[c], log_densities[c]);
  if (archive_grows_after(steps_[0])) grow_archive();
  return moved;
}

}  // namespace lumora::fit
