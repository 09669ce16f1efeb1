// The one failure of lumora-plot: a file that cannot be read or is not what
// the run writes. It carries the message, already naming the file and line.
#pragma once

#include "lumora/error.h"

namespace lumora {

class PlotError : public Error {
 public:
  using Error::Error;
};

}  // namespace lumora
