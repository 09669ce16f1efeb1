// Blocks with the default constants and bed roughness, for the core's tests.
#pragma once

#include <cmath>

#include "cohesive/params.h"

namespace lumora::testing {

inline Mconst default_mconst() {
  Mconst mconst;
  mconst.g = static_cast<double>(9.81f);
  mconst.pi = 2 * std::asin(1.0);
  return mconst;
}

inline Cconst default_roughness() {
  Cconst cconst;
  cconst.z0coh = 0.0002;
  cconst.fcwcoh = 0.0022;
  return cconst;
}

}  // namespace lumora::testing
