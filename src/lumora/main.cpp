#include <iostream>
#include <string>
#include <vector>

#include "lumora/run.h"
#include "lumora/stop.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  lumora::Run run(std::cout, std::cin);
  try {
    return run.execute(args);
  } catch (const lumora::Stop& stop) {
    return stop.status();
  }
}
