// Reading a run's .dat file (the comment line, the header of the column
// names, then one line per output event) into what the page draws, in one pass.
#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "lumora/case.h"
#include "plot/decimate.h"
#include "plot/error_marks.h"

namespace lumora {

constexpr int kDatBedRows = kBedRows;

// The column names of the header line, in order.
const std::vector<std::string>& dat_column_names();

// The used rows of the bed table of one line: they end at the first depth of
// exactly 0 after row 1.
struct DrawnProfile {
  double time = 0;              // s
  std::vector<double> depth;    // below the surface, m
  std::vector<double> tau;      // critical erosion stress, Pa
  std::vector<double> density;  // dry density, kg/m3
};

// Builds the profile from the 20 depths, 20 stresses and 20 densities of a line.
DrawnProfile used_rows(double time, const std::array<double, 3 * kDatBedRows>& bed);

struct DatRun {
  std::string title;    // the comment line as written
  long long lines = 0;  // data lines, error lines included
  long long cut_line = 0;  // the number of a cut last line left out, 0 for none
  // Time range of the data lines and error marks (s); lo > hi when there are none.
  double time_lo = 0;
  double time_hi = -1;
  // Curves against time (s), in the file's units, error lines left out.
  Decimator taucws;                 // Pa
  Decimator tau0eff;                // Pa
  Decimator tconc;                  // kg/m3
  Decimator z;                      // m
  Decimator surface_density;        // dry density of the bed's first row (r1), kg/m3
  Decimator ssc_measured;           // kg/m3, only lines with a measured value (above 0)
  std::optional<DrawnProfile> start;  // the first line that is not an error line
  std::optional<DrawnProfile> end;    // the last one
  ErrorMarks errors;
};

// Reads the .dat text of in; file_name names it in messages. Throws
// PlotError naming the file and line when it is not a .dat file.
DatRun read_dat(std::istream& in, const std::string& file_name);

}  // namespace lumora
