/*
 * Streams a .dat table through one TableReader into a DatRun: title line first, then the header
 * check, then the data lines. Column positions are constants looked up by name, so they can index
 * each line's values directly. Error lines feed only the marks and the time range, while other
 * lines feed the curves and overwrite one bed buffer, from which the start and end profiles are
 * cut.
 */
#include "plot/dat_file.h"

#include <algorithm>

#include "lumora/columns.h"
#include "plot/table_reader.h"

namespace lumora {
namespace {

// 0-based columns of the values drawn.
constexpr std::size_t place(std::string_view name) {
  return static_cast<std::size_t>(value_index(kCohesiveColumns, name));
}
constexpr std::size_t kTime = place("time");
constexpr std::size_t kError = place("Error");
constexpr std::size_t kTau0eff = place("Tau0eff");
constexpr std::size_t kTaucws = place("TauCWS");
constexpr std::size_t kZ = place("z");
constexpr std::size_t kTconc = place("tconc");
constexpr std::size_t kFirstDepth = place("z1");
constexpr std::size_t kSurfaceDensity = place("r1");
constexpr std::size_t kSscMeasured = place("SSCmeasured");
// read_dat copies the bed as one block of 60 values starting at z1, and used_rows splits it by
// offset, so the three groups must stay adjacent and in this order.
static_assert(place("Te1") == kFirstDepth + kDatBedRows && kSurfaceDensity == kFirstDepth + 2 * kDatBedRows,
              "the bed profile is 20 depths, 20 stresses, then 20 densities");

void widen(double& lo, double& hi, double value) {
  lo = std::min(lo, value);
  hi = std::max(hi, value);
}

}  // namespace

const std::vector<std::string>& dat_column_names() {
  static const std::vector<std::string> names = value_names(kCohesiveColumns);
  return names;
}

DrawnProfile used_rows(double time, const std::array<double, 3 * kDatBedRows>& bed) {
  int rows = kDatBedRows;
  // Row 0 is kept whatever its depth, since the surface itself may lie at 0. Depths 0, 0.001,
  // 0.002, 0 give 3 rows; with no later zero all 20 stay.
  for (int i = 1; i < kDatBedRows; ++i) {
    if (bed[i] == 0.0) {
      rows = i;
      break;
    }
  }
  DrawnProfile profile;
  profile.time = time;
  for (int i = 0; i < rows; ++i) {
    profile.depth.push_back(bed[i]);
    profile.tau.push_back(bed[kDatBedRows + i]);
    profile.density.push_back(bed[2 * kDatBedRows + i]);
  }
  return profile;
}

DatRun read_dat(std::istream& in, const std::string& file_name) {
  TableReader reader(in, file_name);
  DatRun run;
  if (!reader.next_line(run.title)) {
    reader.fail_at_end("the file is empty: expected the comment line and the column header");
  }
  const std::vector<std::string>& names = dat_column_names();
  reader.expect_header(names);

  // An inverted range tells callers that no line was read; it is replaced below once any_time is
  // set.
  run.time_lo = 1.0;
  run.time_hi = -1.0;
  double lo = 0;
  double hi = 0;
  bool any_time = false;
  double reached = 0;  // the run's time at the last line that was not an error line, s
  bool have_end = false;
  double end_time = 0;
  std::array<double, 3 * kDatBedRows> end_bed{};
  std::vector<double> values;
  while (reader.next_values(names, values)) {
    ++run.lines;
    const long long code = reader.integer_at(names, values, kError);
    if (code != 0) {
      // An error line shows time 0: mark it where the run had got to.
      run.errors.add(reached, code);
      // An error line ahead of every good line is marked at 0 and pulls 0 into the time range.
      if (!any_time) lo = hi = reached;
      widen(lo, hi, reached);
      any_time = true;
      continue;
    }
    const double time = static_cast<double>(reader.integer_at(names, values, kTime));
    reached = time;
    if (!any_time) lo = hi = time;
    widen(lo, hi, time);
    any_time = true;
    run.tau0eff.add(time, values[kTau0eff]);
    run.taucws.add(time, values[kTaucws]);
    run.z.add(time, values[kZ]);
    run.tconc.add(time, values[kTconc]);
    run.surface_density.add(time, values[kSurfaceDensity]);
    if (values[kSscMeasured] > 0.0) run.ssc_measured.add(time, values[kSscMeasured]);
    std::copy_n(values.begin() + kFirstDepth, end_bed.size(), end_bed.begin());
    end_time = time;
    have_end = true;
    // Must follow the copy above, as it reads this line's bed from end_bed.
    if (!run.start) run.start = used_rows(time, end_bed);
  }
  run.cut_line = reader.cut_line();
  // Built once after the loop, from the last good line's bed; with a single good line, start and
  // end are equal.
  if (have_end) run.end = used_rows(end_time, end_bed);
  if (any_time) {
    run.time_lo = lo;
    run.time_hi = hi;
  }
  return run;
}

}  // namespace lumora
