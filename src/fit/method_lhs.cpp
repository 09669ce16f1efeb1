// lhs: a Latin hypercube of `runs` points.
#include "fit/method.h"

namespace lumora::fit {

namespace {

std::size_t lhs_runs(const Study& study) { return static_cast<std::size_t>(study.runs); }

Design lhs_design(const Study& study) {
  return latin_hypercube(static_cast<std::size_t>(study.runs), study.fitted.size(), study.seed);
}

}  // namespace

extern const MethodEntry kLhsMethod{
    .name = "lhs", .planned_runs = &lhs_runs, .design = &lhs_design};

}  // namespace lumora::fit
