#include "fit/dds.h"

#include <algorithm>
#include <cmath>

namespace lumora::fit {

Dds::Dds(std::size_t dimensions, std::size_t budget, std::uint64_t seed)
    : dimensions_(dimensions), budget_(budget), random_(seed) {}

std::vector<double> Dds::propose() {
  const std::size_t count = std::min(kBatch, budget_ - next_id_);
  batch_.assign(count * dimensions_, 0.0);
  const bool searching = !best_.empty();
  // The search proper, after the first batch: iteration i of m.
  const double m = static_cast<double>(budget_ > kBatch ? budget_ - kBatch : 1);
  for (std::size_t c = 0; c < count; ++c) {
    double* point = batch_.data() + c * dimensions_;
    const std::size_t id = next_id_ + c;
    if (!searching) {
      for (std::size_t j = 0; j < dimensions_; ++j) point[j] = random_.uniform();
      continue;
    }
    const double i = static_cast<double>(id - std::min(id, kBatch) + 1);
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
  return batch_;
}

void Dds::tell(const std::vector<double>& objectives) {
  for (std::size_t c = 0; c < objectives.size() && (c + 1) * dimensions_ <= batch_.size(); ++c) {
    // Strictly better only: of equal objectives the earlier run stays the best.
    if (std::isfinite(objectives[c]) && objectives[c] < best_objective_) {
      best_objective_ = objectives[c];
      best_.assign(batch_.begin() + c * dimensions_, batch_.begin() + (c + 1) * dimensions_);
    }
  }
}

}  // namespace lumora::fit
