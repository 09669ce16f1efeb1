// lumora-plot BASE: draws the run of BASE.dat (and BASE.da1) as BASE.svg.
#include <iostream>
#include <string>
#include <vector>

#include "plot/command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return lumora::plot_command(args, std::cout, std::cerr);
}
