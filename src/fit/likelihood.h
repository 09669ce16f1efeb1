// The Gaussian likelihood of a run's matches: independent normal errors of
// standard deviation sigma_i / sqrt(w_i) for an observation of weight w_i.
#pragma once

#include <span>

#include "fit/observations.h"
#include "fit/sigma_model.h"

namespace lumora::fit {

// ln L = -sum_i [ 0.5 ln(2 pi sigma_i^2 / w_i) + w_i r_i^2 / (2 sigma_i^2) ],
// r_i = model_i - observed_i, over the matches of weight > 0. The normalising
// terms stay, so that a sampled sigma is not driven to its largest value.
// `sampled_sigma` is the run's sigma when the model samples it. Every sigma_i
// must be > 0 (the study's checks see to it: an affine model's absolute > 0).
double gaussian_log_likelihood(std::span<const Match> matches, const SigmaModel& sigma,
                               double sampled_sigma = 0);

}  // namespace lumora::fit
