// The failure of a fit before it starts: a message for the user, printed once
// by main, naming the study file and line (or key) it is about.
#pragma once

#include "lumora/error.h"

namespace lumora::fit {

class FitError : public Error {
 public:
  using Error::Error;
};

}  // namespace lumora::fit
