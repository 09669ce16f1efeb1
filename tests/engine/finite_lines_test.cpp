#include "engine/finite_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/bed_profile.h"
#include "lumora/columns.h"

namespace lumora {
namespace {

bool any_not_finite(const std::vector<double>& values) {
  for (double v : values) {
    if (!std::isfinite(v)) return true;
  }
  return false;
}

// What every sink would show of the lines: the column tables' values.
bool shows_a_value_not_finite(const CohesiveLine& line, const CoreLine* core) {
  return any_not_finite(cohesive_values(line)) ||
         (core != nullptr && (any_not_finite(da1_values(*core)) || any_not_finite(da2_values(*core))));
}

// Every real of a .da1/.da2 line.
constexpr double CoreLine::*kCoreReals[] = {
    &CoreLine::ub,      &CoreLine::fcw,     &CoreLine::ua,      &CoreLine::u100,
    &CoreLine::ustcws,  &CoreLine::ustcw,   &CoreLine::z0,      &CoreLine::rheight,
    &CoreLine::rlength, &CoreLine::sedm,    &CoreLine::seddir,  &CoreLine::ab,
    &CoreLine::wl,      &CoreLine::z0c,     &CoreLine::phib,    &CoreLine::phi100,
    &CoreLine::deltacw, &CoreLine::ustcs,   &CoreLine::ustws,   &CoreLine::ustcwse,
    &CoreLine::ustcwsb, &CoreLine::ustc,    &CoreLine::ustw,    &CoreLine::rplcoef,
    &CoreLine::rhow,    &CoreLine::visc};
static_assert(std::size(kCoreReals) == 26);

// Every double a line and its core line hold, made an infinity or a NaN in
// turn: the check finds it exactly when the columns show it (an error line
// shows zeros, a critical code zeros in the core lines; warnings show all).
// The bed is looked at in the table the line's profile is copied from.
TEST(FiniteLines, FindEveryShownValueThatIsNotFiniteAndNoOther) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double bad_values[] = {kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
  double CohesiveLine::*const scalars[] = {&CohesiveLine::tau0eff, &CohesiveLine::taucws,
                                           &CohesiveLine::z,       &CohesiveLine::zs,
                                           &CohesiveLine::edrate,  &CohesiveLine::tconc,
                                           &CohesiveLine::sscmes};
  int shown = 0, hidden = 0;
  for (std::int32_t code : {0, 25, 101}) {
    for (double bad : bad_values) {
      for (bool hydrodynamic : {false, true}) {
        Bed bed = model_bed(BedProfile{});
        CohesiveLine line;
        line.time = 60;
        line.error = code;
        line.tau0eff = 0.1;
        line.taucws = 0.2;
        line.z = -0.01;
        line.zs = 1e-6;
        line.edrate = 1e-5;
        line.tconc = 0.05;
        line.sscmes = 0.03;
        CoreLine core;
        core.time = 60;
        core.error = code;
        core.rhow = 1025.0;
        core.visc = 1.3e-3;
        const CoreLine* core_line = hydrodynamic ? &core : nullptr;
        auto check = [&](double& slot, double kept) {
          slot = bad;
          copy_profile(bed, line.bedcha);
          const bool expected = shows_a_value_not_finite(line, core_line);
          EXPECT_EQ(shows_only_finite(line, bed, core_line), !expected)
              << "code " << code << ", value " << bad;
          (expected ? shown : hidden)++;
          slot = kept;
          copy_profile(bed, line.bedcha);
        };
        ASSERT_TRUE(shows_only_finite(line, bed, core_line));
        for (auto scalar : scalars) check(line.*scalar, line.*scalar);
        for (double& c : line.conc) check(c, 0.0);
        for (int k = 0; k < 3 * kBedRows; ++k) check(bed.values[k], 0.0);
        if (!hydrodynamic) continue;
        for (auto real : kCoreReals) check(core.*real, core.*real);
      }
    }
  }
  // Both outcomes were met: the check is not trivially one way.
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);
}

}  // namespace
}  // namespace lumora
