// The estimates at the optimum as tables: BASE.estimates.tsv (one row per
// fitted parameter, in the study's order of the fit: parameter, best,
// std_error, factor, ci95_low, ci95_high, status, and any columns a method
// adds after them) and BASE.correlations.tsv.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fit/problem.h"
#include "fit/uncertainty.h"

namespace lumora::fit {

class EstimatesTable {
 public:
  explicit EstimatesTable(std::vector<std::string> parameters)
      : parameters_(std::move(parameters)) {}

  // A column of one cell per parameter, after those there are.
  void add(std::string name, std::vector<std::string> cells);
  // A row after those there are (a method's own quantity, a sampled sigma),
  // its cells of the columns there are empty.
  void add_row(std::string name);
  const std::vector<std::string>& parameters() const { return parameters_; }
  // Tab-separated, a header line first.
  std::string tsv() const;

 private:
  std::vector<std::string> parameters_;
  std::vector<std::pair<std::string, std::vector<std::string>>> columns_;
};

// A number with 6 significant digits; NaN as an empty cell.
std::string estimate_cell(double value);

EstimatesTable estimates_table(const Problem& problem, const LocalUncertainty& uncertainty);
// The correlation matrix with the parameters' names; an empty cell where a
// parameter has no effect.
std::string correlations_tsv(const Problem& problem, const LocalUncertainty& uncertainty);

}  // namespace lumora::fit
