// Curves of quantities that hold one value over a sub-step (the stresses, the
// current and the orbital velocity): each value is drawn as a level from the
// time before it to its own time, so no line leans from one value to the next.
#pragma once

#include <optional>
#include <vector>

#include "plot/decimate.h"

namespace lumora {

// The corners of the steps through points (in time order). Each point's value
// holds from the previous point's time to its own: two corners per point.
// Without start, the first point only gives the time the first step starts
// from (the initial line of a .dat file, which no sub-step computed); with
// start, the first point's step starts there (a .da1 file, which has no
// initial line). A curve too short for a step is returned as it is.
std::vector<Point> step_corners(const std::vector<Point>& points,
                                std::optional<double> start = std::nullopt);

}  // namespace lumora
