// The columns of the output tables one by one, and the values of a line, both
// made from the constant tables of lumora/columns.h.
#include "lumora/columns.h"

#include <string>

namespace lumora {

namespace {

template <typename Line, std::size_t N>
std::vector<Column> columns_of(const std::array<ColumnSpec<Line>, N>& table) {
  const std::vector<std::string> names = value_names(table);
  std::vector<Column> columns;
  for (const auto& spec : table) {
    const bool grouped = spec.group != ColumnGroup::none;
    for (int i = 1; i <= spec.size(); ++i) {
      columns.push_back({names[columns.size()], spec.unit, spec.meaning, spec.integer, grouped ? i : 0, spec.udunits,
                         spec.standard_name, spec.group, spec.computed()});
    }
  }
  return columns;
}

// The values of a line in column order; on an error line (error_line) a
// column shows its value only where the table keeps it, else 0.
template <typename Line, std::size_t N>
std::vector<double> values_of(const std::array<ColumnSpec<Line>, N>& table, const Line& line,
                              bool error_line) {
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(value_count(table)));
  for (const auto& spec : table) {
    const bool shown = !error_line || spec.on_error == OnError::kept;
    if (shown && spec.from == ValueFrom::values) {
      const double* first = spec.values(line);
      values.insert(values.end(), first, first + spec.size());
    } else {
      const double value = shown && spec.from == ValueFrom::value ? spec.value(line) : 0.0;
      values.insert(values.end(), static_cast<std::size_t>(spec.size()), value);
    }
  }
  return values;
}

}  // namespace

std::span<const Column> table_columns() {
  static const std::vector<Column> columns = columns_of(kCohesiveColumns);
  return columns;
}
std::span<const Column> da1_columns() {
  static const std::vector<Column> columns = columns_of(kDa1Columns);
  return columns;
}
std::span<const Column> da2_columns() {
  static const std::vector<Column> columns = columns_of(kDa2Columns);
  return columns;
}

std::vector<double> cohesive_values(const CohesiveLine& line) {
  return values_of(kCohesiveColumns, line, line.error != 0);
}
std::vector<double> da1_values(const CoreLine& line) {
  return values_of(kDa1Columns, line, is_critical(line.error));
}
std::vector<double> da2_values(const CoreLine& line) {
  return values_of(kDa2Columns, line, is_critical(line.error));
}

}  // namespace lumora
