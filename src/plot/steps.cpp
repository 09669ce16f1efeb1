/*
 * Turns a curve's points into step corners: without start, (0,1), (10,3), (20,5) become (0,3),
 * (10,3), (10,5), (20,5), so the first value is dropped.
 */
#include "plot/steps.h"

namespace lumora {

std::vector<Point> step_corners(const std::vector<Point>& points, std::optional<double> start) {
  const std::size_t first = start ? 0 : 1;
  if (points.size() <= first) return points;
  std::vector<Point> corners;
  corners.reserve(2 * (points.size() - first));
  double from = start ? *start : points.front().x;
  for (std::size_t i = first; i < points.size(); ++i) {
    corners.push_back({from, points[i].y});
    corners.push_back(points[i]);
    from = points[i].x;
  }
  return corners;
}

}  // namespace lumora
