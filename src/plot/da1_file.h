// Reading a hydrodynamic run's .da1 file (a header of the column names, then
// one line per sub-step) into the curves the page draws, in one pass.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "plot/decimate.h"

namespace lumora {

// The column names of the header line, in order.
const std::vector<std::string>& da1_column_names();

struct Da1Run {
  long long lines = 0;  // data lines, error lines included
  long long cut_line = 0;  // the number of a cut last line left out, 0 for none
  // Time range of the lines drawn (s); lo > hi when there are none.
  double time_lo = 0;
  double time_hi = -1;
  // Curves against time (s), m/s. Lines of a critical error (codes 1 to 99)
  // hold zeros in place of values and are left out; warnings keep theirs.
  Decimator u100;
  Decimator ub;
};

// Reads the .da1 text of in; file_name names it in messages. Throws
// PlotError naming the file and line when it is not a .da1 file.
Da1Run read_da1(std::istream& in, const std::string& file_name);

}  // namespace lumora
