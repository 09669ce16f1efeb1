#include "plot/parameter_log.h"

#include <cstdlib>
#include <string>

namespace lumora {

bool log_switches_consolidation_on(std::istream& log) {
  constexpr const char* kSet = "DOCOMPACT was set to";
  bool on = false;
  std::string line;
  while (std::getline(log, line)) {
    const std::size_t at = line.find(kSet);
    if (at == std::string::npos) continue;
    const char* value = line.c_str() + at + std::char_traits<char>::length(kSet);
    char* end = nullptr;
    const double set = std::strtod(value, &end);
    // The last setting counts; a line without a number says nothing.
    if (end != value) on = set != 0.0;
  }
  return on;
}

}  // namespace lumora
