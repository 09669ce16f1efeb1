// Shuffled complex evolution (SCE-UA; Duan, Sorooshian and Gupta 1992, 1994)
// in the unit cube. A population of complexes of 2k+1 points each; every
// complex evolves by competitive complex evolution (a simplex step on a
// sub-complex of k+1 points chosen with a trapezoidal preference for the
// better ones: reflection, else contraction, else a random point in the
// complex's box), then the complexes are shuffled together and dealt out
// again. The complexes step side by side: each proposal holds at most one
// point a complex, so they can run on as many threads as there are
// complexes. Each complex draws from its own random numbers, made from the
// seed, the shuffle and the complex, and a point's place in the proposals
// depends only on the objectives before it: the runs are the same whatever
// the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fit/random.h"

namespace lumora::fit {

struct SceuaOptions {
  std::size_t complexes = 4;
  std::size_t kstop = 10;  // shuffles over which the best must improve...
  double pcento = 0.001;   // ...by at least this fraction of its size, or the search ends
  double peps = 0.001;     // the search ends when the population spans less than this (unit cube)
};

class Sceua {
 public:
  // `budget`: checked between shuffles, so a search may pass it by a shuffle's points.
  Sceua(std::size_t dimensions, std::size_t budget, std::uint64_t seed, SceuaOptions options = {});

  std::size_t points_per_complex() const { return m_; }
  std::size_t population() const { return m_ * options_.complexes; }

  // The next points to run side by side, row-major; none when the search has ended.
  std::vector<double> propose();
  // The objectives of the points proposed last, in their order (NaN: failed).
  void tell(const std::vector<double>& objectives);

  std::size_t proposed() const { return proposed_; }
  std::size_t shuffles() const { return shuffle_; }
  // The complex of each point proposed last, in their order.
  const std::vector<std::size_t>& proposed_complexes() const { return asked_; }
  // The next proposal is a shuffle's first: every complex's first reflection.
  bool at_shuffle_start() const;
  const std::vector<double>& best_point() const { return best_.x; }
  double best_objective() const { return best_.f; }

 private:
  struct Point {
    std::vector<double> x;
    double f = std::numeric_limits<double>::infinity();  // failed: infinity
  };
  enum class Phase { initial, reflect, contract, mutate };
  struct Complex {
    std::vector<Point> points;     // sorted, best first
    std::vector<std::size_t> sub;  // positions of the sub-complex, sorted
    std::vector<double> centroid;  // of the sub-complex but its worst
    Point trial;                   // the point proposed for it
    bool waiting = false;          // its trial is in the proposal
    bool done = false;             // its step this round is over
    Random random{0};
  };

  void deal();
  void start_step();
  void finish_step();
  void shuffle();
  Point random_in_box(Complex& complex);
  void take(Complex& complex, Point point);

  std::size_t k_;
  std::size_t budget_;
  std::uint64_t seed_;
  SceuaOptions options_;
  std::size_t m_;  // points per complex
  std::size_t q_;  // points per sub-complex
  Random start_;
  std::vector<Point> population_;
  std::vector<Complex> complexes_;
  std::vector<double> best_history_;
  Point best_;
  Phase phase_ = Phase::initial;
  std::size_t step_ = 0;     // in the shuffle
  std::size_t shuffle_ = 0;  // shuffles done
  std::size_t proposed_ = 0;
  bool ended_ = false;
  std::vector<std::size_t> asked_;  // complexes of the points proposed last
};

}  // namespace lumora::fit
