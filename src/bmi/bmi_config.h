// The configuration file of the model behind the Basic Model Interface: a
// small TOML file naming the input file and, optionally, the parameters.
//
//   input = "tidal.in"        # the input file, relative to this file's folder
//   params = "indata.cst"     # optional: a parameter file
//   [params]                  # or optional: keys of the parameter table
//   E0 = 2e-5
//
// The TOML read here: comments, strings in double or single quotes, numbers,
// one table named params; nothing else.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

struct BmiConfig {
  std::string input;                                   // path of the input file
  std::string params_file;                             // path of a parameter file; empty for none
  std::vector<std::pair<std::string, double>> params;  // parameter keys set, in file order
};

// Reads the configuration file at `path`; relative paths in it are taken from
// its folder. Throws Error naming the file and line of what it cannot use.
BmiConfig read_bmi_config(const std::string& path);

// The same from the text of a file called `name` in the folder `folder`.
BmiConfig parse_bmi_config(std::string_view text, const std::string& name,
                           const std::string& folder);

}  // namespace lumora
