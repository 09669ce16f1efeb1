/*
 * Hands the arguments to one run and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "lumora/run.h"

int main(int argc, char** argv) {
  // Leaves out argv[0], the program name.
  const std::vector<std::string> args(argv + 1, argv + argc);
  lumora::Run run(std::cout, std::cin);
  run.stop_on_signals();
  return run.execute(args);
}
