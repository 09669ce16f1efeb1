/*
 * Builds the names of a study's result files from its output base and compares them with the files
 * the study reads. refuse_overwriting_inputs tests each result against the study file first and
 * then against each experiment's inputs, and throws at the first clash. It only helps when called
 * before anything is written.
 */
#include "fit/result_files.h"

#include <system_error>

#include "fit/fit_error.h"

namespace lumora::fit {

namespace {

// Whether writing `result` would write over `input`: the same name, or two
// names (links) of one file.
bool same_file(const std::filesystem::path& input, const std::filesystem::path& result) {
  // With an error code, equivalent returns false instead of throwing when a file does not exist. A
  // result not yet written is then compared by its normalised absolute name, so "a/../x" still
  // matches "x".
  std::error_code error;
  if (std::filesystem::equivalent(input, result, error)) return true;
  return std::filesystem::absolute(input, error).lexically_normal() ==
         std::filesystem::absolute(result, error).lexically_normal();
}

}  // namespace

std::filesystem::path with_suffix(const std::filesystem::path& base, const std::string& suffix) {
  // Appends rather than replacing an extension, so a base "run.v2" keeps its ".v2".
  return std::filesystem::path(base.string() + suffix);
}

std::vector<std::filesystem::path> store_files(const std::filesystem::path& store) {
  return {store, with_suffix(store, "-journal")};
}

std::vector<std::filesystem::path> fit_result_files(const Study& study) {
  std::vector<std::filesystem::path> files = store_files(with_suffix(study.out, ".fit.sqlite"));
  for (const char* suffix :
       {".runs.tsv", ".best.cst", ".estimates.tsv", ".correlations.tsv", ".sensitivity.tsv",
        ".posterior.tsv", ".predictive.tsv", ".fit.svg"}) {
    files.push_back(with_suffix(study.out, suffix));
  }
  return files;
}

void refuse_overwriting_inputs(const Study& study,
                               const std::vector<std::filesystem::path>& results) {
  for (const std::filesystem::path& result : results) {
    if (same_file(study.path, result)) {
      throw FitError(study.path.string() + ": the study file is also its result " +
                     result.string() + ": name another out");
    }
    for (const ExperimentPlan& e : study.experiments) {
      const struct {
        const std::filesystem::path& path;
        const char* key;
      } inputs[] = {{e.input, "input"}, {e.params, "params"}, {e.observed, "observed"}};
      for (const auto& input : inputs) {
        // A path left empty in the plan names no file and is skipped.
        if (input.path.empty() || !same_file(input.path, result)) continue;
        throw FitError(e.where + ": " + input.key + " = " + input.path.string() +
                       " would be overwritten by the result " + result.string() +
                       ": name another out, or copy the file first");
      }
    }
  }
}

}  // namespace lumora::fit
