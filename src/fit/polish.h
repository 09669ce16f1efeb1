// Local refinement with NLopt in the unit cube, from a start point, within a
// budget of evaluations. Deterministic: the same objective values give the
// same points.
#pragma once

#include <functional>
#include <vector>

#include "fit/study.h"

namespace lumora::fit {

// Minimises f over [0,1]^k from `start` with at most `budget` calls; f may
// return NaN or infinity for a failed point. Returns the best point found.
std::vector<double> polish(Polish method, int budget, const std::vector<double>& start,
                           const std::function<double(const std::vector<double>&)>& f);

}  // namespace lumora::fit
