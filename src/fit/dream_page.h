// The page's panels of a dream study: each parameter's trace in every chain
// with the end of the burn-in marked, the marginal histograms of the kept
// states, their pairwise scatter, and the prediction band with the
// observations.
#pragma once

#include <vector>

#include "fit/dream_predictive.h"
#include "fit/dream_runner.h"
#include "fit/page_panel.h"

namespace lumora::fit {

std::vector<Panel> dream_panels(const DreamResult& chains, const std::vector<PredictiveBand>& bands,
                                const std::string& quantity);

}  // namespace lumora::fit
