// The output tables made from their columns: the header lines and the values
// of a line as the files show them.
#pragma once

#include <string>
#include <vector>

#include "lumora/lumora.h"

namespace lumora {

// The .dat column header line, the .da1 and the .da2 header lines, without
// line end.
std::string dat_header();
std::string da1_header();
std::string da2_header();

// The values of a line in column order, as the files show them: an error line
// as time 0 and zeros after its code; a .da1/.da2 line of a critical error
// (codes 1 to 99) as its time (and code) and zeros.
std::vector<double> cohesive_values(const CohesiveLine& line);
std::vector<double> da1_values(const CoreLine& line);
std::vector<double> da2_values(const CoreLine& line);

}  // namespace lumora
