#include <iostream>
#include <string>
#include <vector>

#include "lumora/cli.h"
#include "lumora/run.h"
#include "lumora/stop.h"
#include "lumora/texts.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (lumora::asks_version(args)) {
    std::cout << lumora::version_text();
    return 0;
  }
  lumora::Run run(std::cout, std::cin);
  try {
    return run.execute(args);
  } catch (const lumora::Stop& stop) {
    return stop.status();
  }
}
