// The cohesive parameters of a run: their table of keys, the defaults, a
// parameter file and single keys set in code.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "lumora/case.h"
#include "lumora/error.h"

namespace lumora {

// One key of a parameter file, in the order of the file (INDATA.CST).
struct ParameterInfo {
  std::string_view key;      // "E0"
  std::string_view unit;     // "kg/m2/s"; "-" for none
  std::string_view meaning;  // one line
  // The values the model is defined for, as the rule that a value outside
  // them is told: "greater than 0", "at least 0", "between 0 and 1", "at
  // most 0", "a finite number"; for WSCLAY "a class index from 0 to 21", for
  // DOCOMPACT "any integer". Every real must be finite besides.
  std::string_view domain;
  bool integer = false;  // WSCLAY and DOCOMPACT
};

// The 29 keys in file order: 27 reals, then the two integers.
std::span<const ParameterInfo> parameter_table();

// The cohesive parameters and constants of a run: the built-in defaults, then
// what a parameter file or a caller changes. A Simulation copies them when it
// starts, so one Parameters may serve many simulations on many threads.
class Parameters {
 public:
  // The built-in defaults.
  Parameters();

  // The defaults with a parameter file applied (see apply_file).
  static Parameters from_file(const std::string& path);

  // Applies the parameter file `path`: 29 values by position, -999 (or an
  // empty value, or a "/" that ends the list) keeps the current value, title
  // lines before the values are passed over. Throws Error when the file is
  // not a regular file that can be opened, holds fewer than 29 values, has a
  // line longer than 1,048,576 characters, or a value outside the
  // domain of its key (the first in key order, named with its text as
  // written; then nothing changes). log() then holds the log of the changes
  // that the program writes to the .txt file.
  void apply_file(const std::string& path);

  // Sets one key of the parameter table (case as in the table). Throws Error
  // for an unknown key, for an integer key given a value that is not a whole
  // number, and for a value outside the domain of its key.
  void set(std::string_view key, double value);
  // The current value of a key; throws Error for an unknown key.
  double get(std::string_view key) const;

  // The log of the last apply_file: a header line, one line per changed key
  // and two empty lines; empty when it changed nothing.
  const std::string& log() const;

  // The settling velocities of the classes (m/s), class 1 first.
  std::array<double, kClassCount> settling_velocities() const;

  // Copies are whole values (a moved-from Parameters keeps its values too).
  ~Parameters();
  Parameters(const Parameters& other);
  Parameters& operator=(const Parameters& other);

  // The model's blocks, for the engine (engine/parameters_access.h).
  struct Impl;

 private:
  friend struct ParametersAccess;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumora
