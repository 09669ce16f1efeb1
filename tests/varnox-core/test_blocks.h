// The blocks with their defaults, for the core's tests.
#pragma once

#include "cohesive/params.h"

namespace lumora::testing {

inline Mconst default_mconst() {
  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
  iniconst(cconst, wsclass, mconst);
  return mconst;
}

inline Cconst default_roughness() {
  Cconst cconst;
  Wsclass wsclass;
  Mconst mconst;
  iniconst(cconst, wsclass, mconst);
  return cconst;
}

}  // namespace lumora::testing
