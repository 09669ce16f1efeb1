// The parameter log a run writes beside its results (BASE.txt: one line for
// each parameter its parameter file changed), read for what the page needs.
#pragma once

#include <istream>

namespace lumora {

// Whether the log switches consolidation on: a line "DOCOMPACT was set to V"
// with V other than 0. Without one the default holds and the bed never
// consolidates.
bool log_switches_consolidation_on(std::istream& log);

}  // namespace lumora
