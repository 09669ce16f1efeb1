// The values of a line in the order of the columns of its table.
#pragma once

#include <string>
#include <vector>

#include "lumora/lumora.h"

namespace lumora {

// The values of a line in column order, as the files show them: an error line
// as time 0 and zeros after its code; a .da1/.da2 line of a critical error
// (codes 1 to 99) as its time (and code) and zeros.
std::vector<double> cohesive_values(const CohesiveLine& line);
std::vector<double> da1_values(const CoreLine& line);
std::vector<double> da2_values(const CoreLine& line);

}  // namespace lumora
