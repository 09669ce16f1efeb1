// The result files of a fit besides the store: the runs as a table, the best
// parameter set as a parameter file, the sensitivity indices, and the
// closing summary for the console.
#pragma once

#include <filesystem>
#include <string>

#include "fit/atomic_file.h"
#include "fit/problem.h"
#include "fit/runner.h"
#include "fit/store.h"
#include "fit/uncertainty.h"

namespace lumora::fit {

// Numbers with 17 significant digits: they read back as the same doubles.
std::string exact(double value);

// BASE.runs.tsv: id, status, objective, the fitted values, every metric of
// every experiment; one line per stored run by id, read from the store and
// written as it is read (a table of many runs is never held whole). Throws
// FitError when it cannot be written.
void write_runs_table(const std::filesystem::path& path, const Problem& problem,
                      const Store& store);

// BASE.best.cst: the parameters of the first experiment with the best values,
// all 29 in the layout of the example parameter file, reals with 17
// significant digits.
std::string best_parameter_file(const Problem& problem, const std::vector<double>& values);

// BASE.sensitivity.tsv (morris, sobol): the indices per parameter with their
// bootstrap intervals, 6 significant digits, the parameters in the order the
// study file lists them.
std::string sensitivity_table(const Problem& problem, const FitResult& result);
// The same for the console: ranked, largest first, 3 significant digits.
std::string sensitivity_console(const Problem& problem, const SensitivityIndices& indices);

// A word when the objective does not tell the runs apart: the same in every
// run, or its spread tiny against its size; empty otherwise.
std::string flat_objective_warning(const FitResult& result);

// The closing summary: the best parameters and their metrics, the behavioural
// set and the local uncertainty.
std::string summary(const Problem& problem, const FitResult& result, const Behavioural& behavioural,
                    const LocalUncertainty& uncertainty);

}  // namespace lumora::fit
