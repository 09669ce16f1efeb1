// The lumora-fit program: its command line, and a fit from study to result files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumora::fit {

// Runs the program with the arguments after its name; returns the exit
// status (1 for bad input, with one message on `err`).
int fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool err_is_terminal);

// The 29 keys: default, unit, meaning, and whether they can be fitted.
std::string parameter_list();

}  // namespace lumora::fit
