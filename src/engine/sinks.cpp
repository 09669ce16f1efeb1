// The sinks of the library: lines kept in memory, or only counted.
#include "lumora/columns.h"
#include "lumora/lumora.h"

namespace lumora {

void MemorySink::line(const CohesiveLine& line, const CoreLine* core) {
  rows_.push_back(cohesive_values(line));
  if (core != nullptr) {
    da1_rows_.push_back(da1_values(*core));
    da2_rows_.push_back(da2_values(*core));
  }
}

void MemorySink::rejected(int input_line, const ErrList& codes) {
  rejected_.push_back({input_line, codes});
}

void CountingSink::line(const CohesiveLine& line, const CoreLine*) {
  ++lines_;
  if (line.error != 0) ++errors_;
}

void CountingSink::rejected(int, const ErrList&) { ++rejected_; }

}  // namespace lumora
