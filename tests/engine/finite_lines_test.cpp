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
         (core != nullptr &&
          (any_not_finite(da1_values(*core)) || any_not_finite(da2_values(*core))));
}

// Every double the record of a boundary layer holds, shown or not (rkb is
// not).
static_assert(sizeof(BoundaryLayer) == 22 * sizeof(double), "a flag and 21 reals");
std::vector<double*> record_slots(CoreRecord& r) {
  BoundaryLayer& l = r.layer;
  Fricf& f = l.fricf;
  return {&l.oscl.ab, &l.oscl.wl, &f.z0c,     &f.phib,  &f.phi100, &f.deltacw, &f.ustcs,
          &f.ustws,   &f.ustcwse, &f.ustcwsb, &f.ustc,  &f.ustw,   &f.rplcoef, &f.rkb,
          &l.ub,      &l.fcw,     &l.ua,      &l.u100,  &l.ustcws, &l.ustcw,   &l.z0,
          &r.rheight, &r.rlength, &r.sedm,    &r.seddir};
}

// Every double a line, its bed table and the record of its core line hold,
// made an infinity or a NaN in turn: the check finds it exactly when the
// columns show it (an error line shows zeros, a critical code zeros in the
// core lines; warnings show all). The bed is looked at in the table the
// line's profile is copied from, the core line as fill_core_line makes it,
// with the layer's bits worked out as the simulation does when it sets them.
TEST(FiniteLines, FindEveryShownValueThatIsNotFiniteAndNoOther) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double bad_values[] = {kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
  double CohesiveLine::*const scalars[] = {
      &CohesiveLine::tau0eff, &CohesiveLine::taucws, &CohesiveLine::z,     &CohesiveLine::zs,
      &CohesiveLine::edrate,  &CohesiveLine::tconc,  &CohesiveLine::sscmes};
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
        CoreRecord record;
        double rhow = 1025.0;  // kg/m3
        double visc = 1.3e-3;  // Pa s
        const CoreRecord* record_used = hydrodynamic ? &record : nullptr;
        auto check = [&](double& slot, double kept) {
          slot = bad;
          copy_profile(bed, line.bedcha);
          record.layer_bits = shown_layer_bits(record.layer, record.seddir);
          CoreLine core;
          core.time = line.time;
          core.error = code;
          fill_core_line(record, rhow, visc, core);
          const bool expected = shows_a_value_not_finite(line, hydrodynamic ? &core : nullptr);
          EXPECT_EQ(shows_only_finite(line, bed, record_used, rhow, visc), !expected)
              << "code " << code << ", value " << bad;
          (expected ? shown : hidden)++;
          slot = kept;
          copy_profile(bed, line.bedcha);
          record.layer_bits = shown_layer_bits(record.layer, record.seddir);
        };
        ASSERT_TRUE(shows_only_finite(line, bed, record_used, rhow, visc));
        for (auto scalar : scalars) check(line.*scalar, line.*scalar);
        for (double& c : line.conc) check(c, 0.0);
        for (int k = 0; k < 3 * kBedRows; ++k) check(bed.values[k], 0.0);
        if (!hydrodynamic) continue;
        for (double* real : record_slots(record)) check(*real, *real);
        check(rhow, rhow);
        check(visc, visc);
      }
    }
  }
  // Both outcomes were met: the check is not trivially one way.
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);
}

// Finite values whose sum overflows are still all finite, and an infinity
// among them is still found.
TEST(FiniteLines, TellOverflowingFiniteValuesFromAnInfinity) {
  constexpr double kMax = std::numeric_limits<double>::max();
  Bed bed = model_bed(BedProfile{});
  bed.values[0] = kMax;
  CohesiveLine line;
  line.conc[3] = kMax;
  line.tconc = -kMax;
  line.z = -kMax;
  CoreRecord record;
  record.sedm = kMax;
  EXPECT_TRUE(shows_only_finite(line, bed, &record, kMax, 1.3e-3));
  bed.values[59] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(shows_only_finite(line, bed, &record, kMax, 1.3e-3));
}

}  // namespace
}  // namespace lumora
