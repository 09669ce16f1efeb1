// The SVG page of a fit: observed points and the best run's curve per
// experiment, dotty plots of the objective against each fitted parameter, the
// best objective against runs, and the sensitivity indices.
#pragma once

#include <string>

#include "fit/problem.h"
#include "fit/runner.h"

namespace lumora::fit {

std::string fit_page(const Problem& problem, const FitResult& result);

}  // namespace lumora::fit
