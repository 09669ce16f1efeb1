// The one exception type of the engine and its clients.
#pragma once

#include <stdexcept>

namespace lumora {

// A failure with the message the program would print for it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lumora
