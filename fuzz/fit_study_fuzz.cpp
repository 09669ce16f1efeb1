// lumora-fit's study reader on arbitrary bytes as the study file.
//
// Checked besides the sanitizers: the reader either refuses the study with a
// FitError (never another exception) or returns one that a fit can run: at
// least one experiment with an input, at least one fitted parameter, every
// range a finite one with min below max, finite positive weights, and an out
// with a base name of its own.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fit/fit_error.h"
#include "fit/study.h"
#include "require.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = fuzz::scratch() / "fit.toml";
  fuzz::write_bytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
  lumora::fit::Study study;
  try {
    study = lumora::fit::read_study(path);
  } catch (const lumora::fit::FitError&) {
    return 0;
  }
  require(!study.experiments.empty());
  require(!study.fitted.empty());
  const std::string base = study.out.filename().string();
  require(!base.empty() && base != "." && base != "..");
  for (const auto& experiment : study.experiments) {
    require(!experiment.input.filename().empty());
    require(std::isfinite(experiment.weight) && experiment.weight > 0);
  }
  for (const auto& parameter : study.fitted) {
    require(parameter.min < parameter.max);
    require(std::isfinite(parameter.max - parameter.min));
  }
  for (const auto& parameter : study.fixed) require(std::isfinite(parameter.value));
  require(study.runs >= 1);
  return 0;
}
