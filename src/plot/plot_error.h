// The one failure of lumora-plot: a file that cannot be read or is not what
// the run writes. It carries the message, already naming the file and line.
#pragma once

#include <stdexcept>
#include <string>

namespace lumora {

class PlotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lumora
