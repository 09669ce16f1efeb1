/*
 * Reads a .da1 table line by line into two curves against time, so that the whole file need not be
 * held. The header is checked first, since values are then picked by column position.
 */
#include "plot/da1_file.h"

#include <algorithm>

#include "lumora/columns.h"
#include "plot/table_reader.h"

namespace lumora {
namespace {

// 0-based columns of the values drawn.
constexpr std::size_t place(std::string_view name) {
  return static_cast<std::size_t>(value_index(kDa1Columns, name));
}
constexpr std::size_t kTime = place("DT");
constexpr std::size_t kError = place("ERR");
constexpr std::size_t kUb = place("UB");
constexpr std::size_t kU100 = place("U100");

}  // namespace

const std::vector<std::string>& da1_column_names() {
  static const std::vector<std::string> names = value_names(kDa1Columns);
  return names;
}

Da1Run read_da1(std::istream& in, const std::string& file_name) {
  TableReader reader(in, file_name);
  const std::vector<std::string>& names = da1_column_names();
  reader.expect_header(names);
  Da1Run run;
  std::vector<double> values;
  bool any_time = false;
  while (reader.next_values(names, values)) {
    // Counted before error lines are skipped, because the caller compares this total with the
    // lines of the .dat file.
    ++run.lines;
    const double time = static_cast<double>(reader.integer_at(names, values, kTime));
    const long long code = reader.integer_at(names, values, kError);
    if (is_critical(code)) continue;
    // The first line kept sets both ends; otherwise the initial time_lo of 0 would stay the
    // minimum of a run starting at 600.
    if (!any_time) run.time_lo = run.time_hi = time;
    run.time_lo = std::min(run.time_lo, time);
    run.time_hi = std::max(run.time_hi, time);
    any_time = true;
    run.u100.add(time, values[kU100]);
    run.ub.add(time, values[kUb]);
  }
  run.cut_line = reader.cut_line();
  return run;
}

}  // namespace lumora
