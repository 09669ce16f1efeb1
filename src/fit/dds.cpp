#include "fit/dds.h"

#include <algorithm>
#include <cmath>

namespace lumora::fit {

Dds::Dds(std::size_t dimensions, std::size_t budget, std::uint64_t seed, std::size_t batch)
    : dimensions_(dimensions),
      budget_(budget),
      batch_size_(std::max<std::size_t>(batch, 1)),
      initial_(std::min(
          budget,
          std::max({std::size_t{5}, batch_size_,
                    static_cast<std::size_t>(std::ceil(0.005 * static_cast<double>(budget)))}))),
      random_(seed) {}

std::vector<double> Dds::propose() {
  const bool starting = next_id_ < initial_;
  const std::size_t count =
      starting ? initial_ - next_id_ : std::min(batch_size_, budget_ - next_id_);
  proposal_.assign(count * dimensions_, 0.0);
  // The share of the coordinates perturbed falls with the evaluation count i
  // of the whole budget m, the initial points counted, as in the paper.
  const double m = static_cast<double>(budget_);
  for (std::size_t c = 0; c < count; ++c) {
    double* point = proposal_.data() + c * dimensions_;
    const std::size_t id = next_id_ + c;
    if (starting || best_.empty()) {
      // Uniform, also when every run so far failed.
      for (std::size_t j = 0; j < dimensions_; ++j) point[j] = random_.uniform();
      continue;
    }
    const double i = static_cast<double>(id + 1);
    const double share = m > 1 ? 1.0 - std::log(i) / std::log(m) : 0.0;
    std::vector<bool> chosen(dimensions_);
    bool any = false;
    for (std::size_t j = 0; j < dimensions_; ++j) {
      chosen[j] = random_.uniform() < share;
      any = any || chosen[j];
    }
    if (!any) chosen[random_.below(dimensions_)] = true;
    for (std::size_t j = 0; j < dimensions_; ++j) {
      double x = best_[j];
      if (chosen[j]) {
        x += kPerturbation * random_.normal();
        // Reflected at the bounds; past the other bound as well, the bound itself.
        if (x < 0) x = -x > 1 ? 0 : -x;
        if (x > 1) x = 2 - x < 0 ? 1 : 2 - x;
      }
      point[j] = x;
    }
  }
  next_id_ += count;
  return proposal_;
}

void Dds::tell(const std::vector<double>& objectives) {
  for (std::size_t c = 0; c < objectives.size() && (c + 1) * dimensions_ <= proposal_.size(); ++c) {
    // A candidate as good as the best moves the search (it walks along flat
    // ground); among the initial points the first of equals stays.
    const bool better = best_.empty() || objectives[c] < best_objective_ ||
                        (objectives[c] == best_objective_ && proposed() > initial_);
    if (std::isfinite(objectives[c]) && better) {
      best_objective_ = objectives[c];
      best_.assign(proposal_.begin() + c * dimensions_, proposal_.begin() + (c + 1) * dimensions_);
    }
  }
}

}  // namespace lumora::fit
