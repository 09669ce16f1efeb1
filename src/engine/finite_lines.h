// Whether the lines of a sub-step show only finite numbers. The simulation
// asks it of every line before a sink sees it, so it is cheap.
#pragma once

#include "cohesive/bed.h"
#include "lumora/sink.h"

namespace lumora {

// True when every value the columns show of `line` (its bed profile read from
// `bed`, the table it is copied from, which a sink may not have asked for)
// and, in the hydrodynamic modes, of `core` (null in the stress modes) is a
// finite number. The values an error line shows as zeros are not looked at.
bool shows_only_finite(const CohesiveLine& line, const Bed& bed, const CoreLine* core);

}  // namespace lumora
