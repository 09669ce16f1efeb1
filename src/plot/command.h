// The command line of lumora-plot: `lumora-plot BASE` reads BASE.dat (and
// BASE.da1 when it exists) and writes BASE.svg.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace lumora {

// Runs the program with the arguments that follow its name. The usage text
// goes to out when asked for; messages go to err. Returns the exit status:
// 0 when the page was written, 1 for a wrong command line or a file that is
// missing, malformed or cannot be written.
int plot_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace lumora
