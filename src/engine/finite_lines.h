// Whether the lines of a sub-step show only finite numbers. The simulation
// asks it of every line before a sink sees it, so it is cheap.
#pragma once

#include "lumora/lumora.h"

namespace lumora {

// True when every value the columns show of `line` and, in the hydrodynamic
// modes, of `core` (null in the stress modes) is a finite number. The values
// an error line shows as zeros are not looked at.
bool shows_only_finite(const CohesiveLine& line, const CoreLine* core);

}  // namespace lumora
