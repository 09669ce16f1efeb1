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
// saved state, and a longer run extends a shorter one). Between two additions
// to the archive each chain depends on nothing but itself: the chains may
// run their steps up to the next addition each on a thread of its own.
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
  // Steps the chain has taken; step 0 is its start from the prior.
  std::size_t steps(std::size_t chain) const { return steps_[chain]; }

  // The point of the chain's next step: its starting draw from the prior at
  // step 0, a proposal after it. Does not change the sampler.
  DreamProposal propose(std::size_t chain) const;
  // Takes the proposal with the log density there (read only where
  // needs_density; -inf or NaN for a failed evaluation, which is rejected)
  // and moves the chain. Returns whether it moved. Chains may advance on
  // threads of their own, each chain on one thread at a time.
  bool advance(std::size_t chain, const DreamProposal& proposal, double log_density);
  // Whether every chain's state joins the archive once all chains have taken
  // this many steps (before any takes another).
  static bool archive_grows_after(std::size_t steps) {
    return steps > 1 && (steps - 1) % kArchiveEvery == 0;
  }
  // Adds every chain's state to the archive.
  void grow_archive();

  // All chains one step at once: the proposals of each, then their moves
  // (and the archive's growth when due). Returns per chain whether it moved.
  std::vector<DreamProposal> propose() const;
  std::vector<bool> advance(const std::vector<DreamProposal>& proposals,
                            std::span<const double> log_densities);

  std::span<const double> state(std::size_t chain) const;
  double log_density(std::size_t chain) const { return log_densities_[chain]; }
  std::size_t archive_size() const { return archive_.size() / dimensions(); }

 private:
  const double* member(std::size_t i) const { return archive_.data() + i * dimensions(); }

  Prior prior_;
  std::size_t chains_;
  std::uint64_t seed_;
  std::vector<std::size_t> steps_;
  std::vector<double> archive_;  // row-major, dimensions() values a member
  std::vector<double> states_;   // row-major, dimensions() values a chain
  std::vector<double> log_densities_;
};

}  // namespace lumora::fit
