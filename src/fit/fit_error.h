// The failure of a fit before it starts: a message for the user, printed once
// by main, naming the study file and line (or key) it is about.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lumora::fit {

class FitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A message of the engine without the blanks and line ends it carries for the
// console: " WSCLAY takes a whole number.\n" -> "WSCLAY takes a whole number."
std::string trimmed(std::string_view message);

}  // namespace lumora::fit
