/*
 * Installs the stop handlers before the command starts, and returns the command's result as the
 * exit status.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "fit/command.h"
#include "fit/interrupt.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  lumora::fit::catch_stop_signals();
  return lumora::fit::fit_command(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
