// The SVG page of a fit: the best values with their 95% intervals; per
// experiment the observations with the best run at every sub-step, its
// residuals against time and modelled against observed with the 1:1 line;
// dotty plots of the objective against each fitted parameter, the best
// objective against runs (marking where the polish starts), and the method's
// own panels (the sensitivity indices as bars).
#pragma once

#include <string>

#include "fit/problem.h"
#include "fit/runner.h"
#include "fit/uncertainty.h"

namespace lumora::fit {

std::string fit_page(const Problem& problem, const FitResult& result,
                     const LocalUncertainty& uncertainty = {});

}  // namespace lumora::fit
