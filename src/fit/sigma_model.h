// How the standard deviation of an experiment's errors (sigma, in the
// quantity's units) is set in a likelihood.
#pragma once

namespace lumora::fit {

struct SigmaModel {
  enum class Kind { fixed, sampled, affine };
  Kind kind = Kind::fixed;
  double value = 0;  // fixed: sigma
  double min = 0;    // sampled: the box of its log-uniform prior
  double max = 0;
  double absolute = 0;  // affine: sigma_i = absolute + relative * |observed_i|
  double relative = 0;
};

}  // namespace lumora::fit
