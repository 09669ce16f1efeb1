/*
 * Lays out the fit's estimates and their correlations as tab-separated text. EstimatesTable stores
 * its cells by column and keeps each column as long as the list of parameters, which lets tsv()
 * print row by row without checking lengths. estimates_table fills such a table from the local
 * uncertainty, while correlations_tsv writes its matrix straight to a string.
 */
#include "fit/estimates.h"

#include <cmath>
#include <cstdio>

namespace lumora::fit {

// Fits the column to the rows: missing cells become empty and surplus ones are dropped, so tsv()
// can index it by parameter.
void EstimatesTable::add(std::string name, std::vector<std::string> cells) {
  cells.resize(parameters_.size());
  columns_.emplace_back(std::move(name), std::move(cells));
}

// Lengthens the existing columns too, which keeps tsv() within bounds; a column added later can
// fill the new row.
void EstimatesTable::add_row(std::string name) {
  parameters_.push_back(std::move(name));
  for (auto& [column, cells] : columns_) cells.emplace_back();
}

std::string EstimatesTable::tsv() const {
  std::string out = "parameter";
  for (const auto& [name, cells] : columns_) {
    out.push_back('\t');
    out.append(name);
  }
  out.push_back('\n');
  for (std::size_t p = 0; p < parameters_.size(); ++p) {
    out.append(parameters_[p]);
    for (const auto& [name, cells] : columns_) {
      out.push_back('\t');
      out.append(cells[p]);
    }
    out.push_back('\n');
  }
  return out;
}

// 0.000123456789 becomes "0.000123457". The longest results, such as "-1.23457e-308", fit the
// buffer with room to spare.
std::string estimate_cell(double value) {
  if (std::isnan(value)) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// Names come from the study and cells from the uncertainty, paired by position alone, so both must
// list the parameters in the same order.
EstimatesTable estimates_table(const Problem& problem, const LocalUncertainty& uncertainty) {
  std::vector<std::string> names;
  for (const FittedParameter& p : problem.study().fitted) names.push_back(p.key);
  EstimatesTable table(names);
  std::vector<std::string> best, error, factor, low, high, status;
  for (const ParameterEstimate& e : uncertainty.estimates) {
    best.push_back(estimate_cell(e.best));
    error.push_back(estimate_cell(e.std_error));
    factor.push_back(estimate_cell(e.factor));
    low.push_back(estimate_cell(e.low));
    high.push_back(estimate_cell(e.high));
    status.emplace_back(status_name(e.status));
  }
  table.add("best", best);
  table.add("std_error", error);
  table.add("factor", factor);
  table.add("ci95_low", low);
  table.add("ci95_high", high);
  table.add("status", status);
  return table;
}

std::string correlations_tsv(const Problem& problem, const LocalUncertainty& uncertainty) {
  const auto& fitted = problem.study().fitted;
  std::string out = "parameter";
  for (const FittedParameter& p : fitted) out += "\t" + p.key;
  out += "\n";
  for (std::size_t a = 0; a < fitted.size(); ++a) {
    out += fitted[a].key;
    for (std::size_t b = 0; b < fitted.size(); ++b) {
      out.push_back('\t');
      // A matrix with too few rows, or none, gives empty cells; a row that exists must have an
      // entry for every fitted parameter.
      if (a < uncertainty.correlation.size()) out += estimate_cell(uncertainty.correlation[a][b]);
    }
    out += "\n";
  }
  return out;
}

}  // namespace lumora::fit
