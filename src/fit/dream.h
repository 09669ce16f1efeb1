// DREAM(ZS) (ter Braak and Vrugt 2008; Vrugt 2016): Markov chains in the unit
// box that propose from differences of an archive Z of past states, over any
// log density. The sampler knows no model: a step hands out one proposal per
// chain, the caller evaluates those that need it (on as many threads as it
// likes) and hands the log densities back.
//
// Every random number of a chain's step comes from (seed, chain, step), and all
// chains of a step propose against the archive as it stood before the step, so
// the chains are the same on any number of threads, and replaying the steps
// with the stored densities rebuilds the sampler exactly (a resume needs no
// saved state, and a longer run extends a shorter one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fit/prior.h"

namespace lumora::fit {

struct DreamProposal {
  std::vector<double> point;  // in the unit box
  // False for a point outside the box (or a degenerate snooker step): it is
  // rejected without being evaluated.
  bool needs_density = true;
  double log_factor = 0;   // ln of the snooker update's factor (0 for other steps)
  double log_uniform = 0;  // ln U, U ~ U(0, 1), of the Metropolis test
};

class Dream {
 public:
  static constexpr std::size_t kArchivePerDimension = 10;  // Z starts with 10 d prior draws
  static constexpr std::size_t kArchiveEvery = 10;         // steps between additions to Z
  static constexpr double kSnookerShare = 0.1;             // of the steps
  static constexpr double kUnitJumpShare = 0.2;            // DE steps with gamma = 1

  // The archive's first members are drawn from the prior here (not evaluated).
  Dream(Prior prior, std::size_t chains, std::uint64_t seed);

  std::size_t dimensions() const { return prior_.dimensions(); }
  std::size_t chains() const { return chains_; }
  const Prior& prior() const { return prior_; }
  // Steps taken; step 0 is the chains' start from the prior.
  std::size_t steps() const { return steps_; }

  // The points of the next step, one per chain: the chains' starting draws
  // from the prior at step 0, proposals after it. Does not change the sampler.
  std::vector<DreamProposal> propose() const;
  // Takes the proposals of propose() with the log density at each (read only
  // where needs_density; -inf or NaN for a failed evaluation, which is
  // rejected) and moves the chains. Returns per chain whether it moved.
  std::vector<bool> advance(const std::vector<DreamProposal>& proposals,
                            std::span<const double> log_densities);

  std::span<const double> state(std::size_t chain) const;
  double log_density(std::size_t chain) const { return log_densities_[chain]; }
  std::size_t archive_size() const { return archive_.size() / dimensions(); }

 private:
  DreamProposal propose_for(std::size_t chain) const;
  const double* member(std::size_t i) const { return archive_.data() + i * dimensions(); }

  Prior prior_;
  std::size_t chains_;
  std::uint64_t seed_;
  std::size_t steps_ = 0;
  std::vector<double> archive_;  // row-major, dimensions() values a member
  std::vector<double> states_;   // row-major, dimensions() values a chain
  std::vector<double> log_densities_;
};

}  // namespace lumora::fit
