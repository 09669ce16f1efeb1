// Convergence of Markov chains (Vehtari, Gelman, Simpson, Carpenter and
// Buerkner 2021): the rank-normalised split-R-hat and the bulk effective
// sample size of one quantity over several chains of equal length.
#pragma once

#include <span>
#include <vector>

namespace lumora::fit {

using Chains = std::vector<std::vector<double>>;  // chains[c][draw]

// The larger of the split-R-hat of the rank-normalised draws and that of their
// folded distances from the median (which sees chains of equal location but
// unequal spread). About 1 for chains that agree; NaN with fewer than 4 draws a
// chain or when every draw is the same.
double split_rhat(const Chains& chains);

// The bulk effective sample size: the number of independent draws worth as
// much for the mean of the rank-normalised draws, from the split chains'
// autocorrelations summed by Geyer's initial monotone sequence. NaN as above.
double bulk_ess(const Chains& chains);

}  // namespace lumora::fit
