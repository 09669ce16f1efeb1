// What Parameters hold inside: the model's blocks, for the engine's own use.
#pragma once

#include <string>

#include "lumora/parameters.h"
#include "varnox-core/blocks.h"

namespace lumora {

struct Parameters::Impl {
  Model model;
  std::string log;
};

struct ParametersAccess {
  static const Model& model(const Parameters& parameters) { return parameters.impl_->model; }
};

// The blocks the model routines read.
inline const Model& model_of(const Parameters& parameters) {
  return ParametersAccess::model(parameters);
}

}  // namespace lumora
