// Axis ranges with ticks at round numbers (1, 2 or 5 times a power of ten)
// and the labels of those ticks.
#pragma once

#include <string>
#include <vector>

namespace lumora {

struct AxisScale {
  double lo = 0;  // the axis runs from lo to hi, both on a tick
  double hi = 1;
  double step = 1;  // distance between ticks
  std::vector<double> ticks;
};

// A scale covering data_lo to data_hi with 4 to most_ticks ticks, wasting as
// little of the axis as round numbers allow, about target_ticks of them. With no
// data (data_lo > data_hi) the scale is 0 to 1. A constant value is padded to
// a range around it (0 to 1 for a constant 0 that includes zero). With
// include_zero the scale also reaches 0. A padded range never goes below 0
// for data that does not.
AxisScale nice_scale(double data_lo, double data_hi, bool include_zero, int target_ticks = 6,
                     int most_ticks = 10);

// An axis that ends where the data end, widened by margin (a fraction of the
// span, 0 for none) at each end, with ticks at the round numbers inside it:
// the number of ticks nearest to target_ticks, 3 to most_ticks of them. A
// constant value, no data and include_zero are taken as nice_scale takes them.
// A time axis with no margin ends at the end of the run; a value axis with a
// margin keeps a curve at its extreme off the frame.
AxisScale inner_scale(double data_lo, double data_hi, bool include_zero, double margin,
                      int target_ticks = 6, int most_ticks = 10);

// The label of a tick of the scale: as many decimals as the step needs
// ("0", "2.5", "0.004"), or a power-of-ten form ("2E-06", "1.5E+07") for
// very small or very large values.
std::string tick_label(double value, const AxisScale& scale);

}  // namespace lumora
