#include "plot/dat_file.h"

#include <algorithm>

#include "plot/table_reader.h"

namespace lumora {
namespace {

// 0-based columns of the values drawn.
constexpr std::size_t kTime = 0;
constexpr std::size_t kError = 1;
constexpr std::size_t kTau0eff = 2;
constexpr std::size_t kTaucws = 3;
constexpr std::size_t kZ = 4;
constexpr std::size_t kTconc = 7;
constexpr std::size_t kFirstDepth = 31;
constexpr std::size_t kSurfaceDensity = kFirstDepth + 2 * kDatBedRows;  // r1
constexpr std::size_t kSscMeasured = 91;

std::string numbered(const char* prefix, int number) {
  std::string name(prefix);
  name += std::to_string(number);
  return name;
}

std::vector<std::string> make_dat_column_names() {
  std::vector<std::string> names = {"time", "Error",  "Tau0eff", "TauCWS", "z",
                                    "dz",   "edrate", "tconc",   "nbconc"};
  for (int i = 1; i <= 21; ++i) names.push_back(numbered("c", i));
  names.push_back("maxbed");
  for (const char* prefix : {"z", "Te", "r"}) {
    for (int i = 1; i <= kDatBedRows; ++i) names.push_back(numbered(prefix, i));
  }
  names.push_back("SSCmeasured");
  return names;
}

void widen(double& lo, double& hi, double value) {
  lo = std::min(lo, value);
  hi = std::max(hi, value);
}

}  // namespace

const std::vector<std::string>& dat_column_names() {
  static const std::vector<std::string> names = make_dat_column_names();
  return names;
}

BedProfile used_rows(double time, const std::array<double, 3 * kDatBedRows>& bed) {
  int rows = kDatBedRows;
  for (int i = 1; i < kDatBedRows; ++i) {
    if (bed[i] == 0.0) {
      rows = i;
      break;
    }
  }
  BedProfile profile;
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
    if (!run.start) run.start = used_rows(time, end_bed);
  }
  run.cut_line = reader.cut_line();
  if (have_end) run.end = used_rows(end_time, end_bed);
  if (any_time) {
    run.time_lo = lo;
    run.time_hi = hi;
  }
  return run;
}

}  // namespace lumora
