// Whether the values a line writes are all finite numbers: a NaN or an
// infinity in a file is a result no reader can use.
#pragma once

#include "lumora/lumora.h"

namespace lumora {

// The values of the .tab line (an error line writes zeros) and, when core is
// given, of its .da1 and .da2 lines (zeros for a critical error).
bool finite_line(const CohesiveLine& line, const CoreLine* core);

}  // namespace lumora
