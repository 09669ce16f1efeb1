/*
 * Searches for the lowest objective in the unit cube by shuffled complex evolution, with the
 * evaluations left to the caller. The caller alternates propose, which hands out points in one
 * flat array, and tell, which takes their objectives in the same order, until propose returns
 * nothing. The first round fills a random population; shuffle then sorts it, checks the stopping
 * rules and deals it into complexes. Each complex tries to replace a poor point by reflection,
 * then contraction, then a random point, and all of them advance through these phases together.
 * After m_ such steps the complexes are merged and shuffled again.
 */
#include "fit/sceua.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumora::fit {

namespace {

// A seed of its own for each complex in each shuffle (splitmix64 steps).
std::uint64_t mixed(std::uint64_t seed, std::uint64_t shuffle, std::uint64_t complex) {
  // The result depends only on the seed, the shuffle and the index of the complex, so the draws of
  // one complex do not shift those of another.
  std::uint64_t z = seed;
  for (std::uint64_t part : {shuffle, complex}) {
    z += 0x9e3779b97f4a7c15ull + part;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
  }
  return z;
}

// Failed points sort last.
double key(double f) { return std::isfinite(f) ? f : std::numeric_limits<double>::infinity(); }

}  // namespace

Sceua::Sceua(std::size_t dimensions, std::size_t budget, std::uint64_t seed, SceuaOptions options)
    : k_(dimensions),
      budget_(budget),
      seed_(seed),
      options_(options),
      m_(2 * dimensions + 1),
      q_(dimensions + 1),
      start_(seed) {
  // deal() takes indices modulo the number of complexes, so there must be at least one.
  options_.complexes = std::max<std::size_t>(options_.complexes, 1);
}

// True from the tell() that dealt new complexes until the next propose(), which marks them as
// waiting.
bool Sceua::at_shuffle_start() const {
  return !ended_ && phase_ == Phase::reflect && step_ == 0 &&
         std::none_of(complexes_.begin(), complexes_.end(),
                      [](const Complex& c) { return c.waiting || c.done; });
}

std::vector<double> Sceua::propose() {
  std::vector<double> points;
  asked_.clear();
  if (ended_) return points;
  if (phase_ == Phase::initial) {
    population_.assign(population(), Point{});
    for (Point& p : population_) {
      p.x.resize(k_);
      for (double& x : p.x) x = start_.uniform();
      points.insert(points.end(), p.x.begin(), p.x.end());
    }
    proposed_ += population();
    return points;
  }
  for (std::size_t c = 0; c < complexes_.size(); ++c) {
    Complex& complex = complexes_[c];
    if (complex.done) continue;
    complex.waiting = true;
    // Complexes already done are left out, so the position in asked_ is what links an objective
    // back to its complex in tell().
    asked_.push_back(c);
    points.insert(points.end(), complex.trial.x.begin(), complex.trial.x.end());
  }
  proposed_ += asked_.size();
  return points;
}

void Sceua::tell(const std::vector<double>& objectives) {
  if (ended_) return;
  if (phase_ == Phase::initial) {
    for (std::size_t i = 0; i < population_.size(); ++i) {
      // A missing objective counts as a failed run.
      population_[i].f = key(i < objectives.size() ? objectives[i] : NAN);
    }
    shuffle_ = 0;
    shuffle();
    return;
  }
  for (std::size_t a = 0; a < asked_.size() && a < objectives.size(); ++a) {
    Complex& complex = complexes_[asked_[a]];
    complex.waiting = false;
    complex.trial.f = key(objectives[a]);
    const double worst = complex.points[complex.sub.back()].f;
    // Reflection and contraction are kept when no worse than the worst; a random point always.
    if (phase_ == Phase::mutate || complex.trial.f <= worst) {
      take(complex, complex.trial);
      complex.done = true;
    }
  }
  if (phase_ == Phase::reflect) {
    phase_ = Phase::contract;
    for (Complex& complex : complexes_) {
      if (complex.done) continue;
      // Halfway between two points of the cube, so no bounds check is needed as for the
      // reflection. With the worst at 0.2 and the centroid at 0.5, the reflection was 0.8 and the
      // contraction is 0.35.
      const std::vector<double>& worst = complex.points[complex.sub.back()].x;
      complex.trial.x.resize(k_);
      for (std::size_t j = 0; j < k_; ++j)
        complex.trial.x[j] = 0.5 * (complex.centroid[j] + worst[j]);
    }
  } else if (phase_ == Phase::contract) {
    phase_ = Phase::mutate;
    for (Complex& complex : complexes_) {
      if (!complex.done) complex.trial = random_in_box(complex);
    }
  }
  const bool all_done =
      std::all_of(complexes_.begin(), complexes_.end(), [](const Complex& c) { return c.done; });
  // A random point is always taken, so a step whose objectives are all told ends after three
  // rounds at the latest. The phase may already have moved on here; start_step() sets it back to
  // reflection.
  if (all_done) finish_step();
}

Sceua::Point Sceua::random_in_box(Complex& complex) {
  Point point;
  point.x.resize(k_);
  for (std::size_t j = 0; j < k_; ++j) {
    // The bounds start inverted and the first point sets both, as coordinates lie in 0 to 1. Where
    // all points agree on an axis, the new point keeps that value.
    double lo = 1, hi = 0;
    for (const Point& p : complex.points) {
      lo = std::min(lo, p.x[j]);
      hi = std::max(hi, p.x[j]);
    }
    point.x[j] = lo + complex.random.uniform() * (hi - lo);
  }
  return point;
}

// The trial takes the place of the sub-complex's worst; the complex is sorted again.
void Sceua::take(Complex& complex, Point point) {
  // Sorting changes which points the ranks in `sub` refer to, so a complex can take only one trial
  // before start_step() draws a new sub-complex.
  complex.points[complex.sub.back()] = std::move(point);
  std::stable_sort(complex.points.begin(), complex.points.end(),
                   [](const Point& a, const Point& b) { return a.f < b.f; });
  if (complex.points.front().f < best_.f) best_ = complex.points.front();
}

void Sceua::start_step() {
  for (Complex& complex : complexes_) {
    complex.done = false;
    // The best point, and q-1 others with the trapezoidal probability
    // 2(m+1-i)/(m(m+1)) of rank i, without repetition.
    complex.sub.assign(1, 0);
    const double m = static_cast<double>(m_);
    while (complex.sub.size() < q_) {
      const double u = complex.random.uniform();
      // Inverts the cumulative probability. For m = 5, u = 0.5 gives floor(5.5 - sqrt(15.25)) = 1,
      // and rank 0 comes up for u below 1/3. The cap below catches rounding up to m as u nears 1.
      const auto rank = static_cast<std::size_t>(
          std::floor(m + 0.5 - std::sqrt((m + 0.5) * (m + 0.5) - m * (m + 1) * u)));
      const std::size_t at = std::min(rank, m_ - 1);
      if (std::find(complex.sub.begin(), complex.sub.end(), at) == complex.sub.end()) {
        complex.sub.push_back(at);
      }
    }
    // The complex is sorted by objective, so with rising ranks the last entry is the worst of the
    // sub-complex, which the centroid leaves out and take() replaces.
    std::sort(complex.sub.begin(), complex.sub.end());
    complex.centroid.assign(k_, 0.0);
    for (std::size_t s = 0; s + 1 < complex.sub.size(); ++s) {
      for (std::size_t j = 0; j < k_; ++j)
        complex.centroid[j] += complex.points[complex.sub[s]].x[j];
    }
    for (double& x : complex.centroid) x /= static_cast<double>(q_ - 1);
    // Reflection of the worst through the centroid; outside the cube, a random point of the box.
    const std::vector<double>& worst = complex.points[complex.sub.back()].x;
    complex.trial.x.resize(k_);
    bool inside = true;
    for (std::size_t j = 0; j < k_; ++j) {
      complex.trial.x[j] = 2 * complex.centroid[j] - worst[j];
      inside = inside && complex.trial.x[j] >= 0 && complex.trial.x[j] <= 1;
    }
    if (!inside) complex.trial = random_in_box(complex);
  }
  phase_ = Phase::reflect;
}

void Sceua::finish_step() {
  if (++step_ < m_) {
    start_step();
    return;
  }
  // Each complex back into the population.
  population_.clear();
  for (Complex& complex : complexes_) {
    // The points are moved out, leaving the complexes hollow until deal() rebuilds them.
    for (Point& p : complex.points) population_.push_back(std::move(p));
  }
  ++shuffle_;
  shuffle();
}

void Sceua::shuffle() {
  std::stable_sort(population_.begin(), population_.end(),
                   [](const Point& a, const Point& b) { return a.f < b.f; });
  // The second condition gives best_ a point even when the whole population failed.
  if (population_.front().f < best_.f || best_.x.empty()) best_ = population_.front();
  // The ends: the budget, no progress over kstop shuffles, or a population shrunk to a point.
  best_history_.push_back(best_.f);
  // The budget is checked only between shuffles, so a shuffle once begun runs to its end and may
  // pass it. An infinite best means that no point has succeeded yet.
  bool stop = proposed_ >= budget_ || !std::isfinite(best_.f);
  const std::size_t n = best_history_.size();
  if (!stop && n >= options_.kstop && options_.kstop > 0) {
    // The change over the last kstop shuffles is set against their mean size, as a plain ratio:
    // bests of 2.0, 1.5 and 1.0 give 1.0 / 1.5, about 0.67. A mean of zero stops at once and
    // avoids dividing by it.
    const double first = best_history_[n - options_.kstop], last = best_history_[n - 1];
    double size = 0;
    for (std::size_t i = n - options_.kstop; i < n; ++i) size += std::abs(best_history_[i]);
    size /= static_cast<double>(options_.kstop);
    stop = size == 0 || std::abs(first - last) / size < options_.pcento;
  }
  if (!stop) {
    double log_range = 0;
    for (std::size_t j = 0; j < k_; ++j) {
      double lo = 1, hi = 0;
      for (const Point& p : population_) {
        lo = std::min(lo, p.x[j]);
        hi = std::max(hi, p.x[j]);
      }
      // Logs are summed for the geometric mean of the widths: 0.1 and 0.001 give 0.01. The floor
      // keeps the log finite when an axis has shrunk to nothing.
      log_range += std::log(std::max(hi - lo, 1e-300));
    }
    stop = std::exp(log_range / static_cast<double>(k_)) < options_.peps;
  }
  if (stop) {
    ended_ = true;
    return;
  }
  deal();
  step_ = 0;
  start_step();
}

// Point i of the sorted population to complex i % p.
void Sceua::deal() {
  complexes_.assign(options_.complexes, Complex{});
  for (std::size_t c = 0; c < complexes_.size(); ++c) {
    complexes_[c].random = Random(mixed(seed_, shuffle_, c));
    complexes_[c].points.reserve(m_);
  }
  // Dealing in turn gives each complex good and poor points alike, already in rising order of
  // objective as start_step() needs. With 2 complexes the first gets points 0, 2, 4 and so on.
  for (std::size_t i = 0; i < population_.size(); ++i) {
    complexes_[i % complexes_.size()].points.push_back(population_[i]);
  }
}

}  // namespace lumora::fit
