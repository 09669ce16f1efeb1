#include "varnox-core/varnox.h"

#include <gtest/gtest.h>

#include <vector>

#include "cohesive/cohesive.h"
#include "cohesive/water.h"

namespace lumora {
namespace {

constexpr double kD = 10, kZ = 1, kTimedr = 60, kAulva = 0;
constexpr double kGd = 0.00005;
// A current of 0.3 m/s at 1 m and a wave of 1 m and 8 s.
constexpr WaveCurrent kWaves = {kD, 0.3, kZ, 0, 1, 8, 30, kGd};

// A run's state just before a sub-step of a hydrodynamic line in 10 m of water.
class VarnoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    iniconst(model.cconst, model.wsclass, model.mconst);
    densvisc(10, 30, rhow, visc);
    bedini(bedcha, model.cconst, 0.2);
    conc.fill(0.005);
  }

  bool step(double uz, double cdir, double ht, double per, double wdir) {
    const VarnoxResult out = varnox(
        model, {{kD, uz, kZ, cdir, ht, per, wdir, kGd}, rhow, visc, kTimedr, kAulva}, conc, bedcha);
    layer = out.layer;
    stepped = out.step;
    return out.layer.converged;
  }

  // The results that do not depend on the case.
  void expect_fixed_results() const {
    EXPECT_EQ(layer.fricf.rplcoef, 1);
    EXPECT_EQ(layer.fricf.ustcwsb, 0);
    EXPECT_EQ(layer.fricf.ustw, 0);
  }

  // The cohesive step run on the starting state with the given forcing
  // gives exactly what varnox left.
  void expect_cohesive_step_with(double ustcws, double u100, const Conc& conc0,
                                 const Bed& bed0) const {
    Model reference;
    iniconst(reference.cconst, reference.wsclass, reference.mconst);
    Conc c = conc0;
    Bed b = bed0;
    const CohesiveResult step =
        cohesive(reference.cconst, reference.wsclass,
                 {kTimedr, ustcws, u100, kD, rhow, visc / rhow, kAulva}, c, b);
    EXPECT_EQ(c, conc);
    EXPECT_EQ(b.values, bedcha.values);
    EXPECT_EQ(stepped.edrate, step.edrate);
    EXPECT_EQ(stepped.zs, step.zs);
    EXPECT_EQ(stepped.sedm, step.sedm);
    EXPECT_EQ(stepped.tconc, step.tconc);
    EXPECT_EQ(stepped.taos, step.taos);
    EXPECT_EQ(stepped.tau0eff, step.tau0eff);
  }

  Model model;
  Conc conc{};
  Bed bedcha;
  double rhow = 0, visc = 0;
  BoundaryLayer layer;
  CohesiveResult stepped;
};

TEST_F(VarnoxTest, CurrentOnly) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0.3, 40, 1, 0, 70));
  EXPECT_EQ(layer.ub, 0);
  EXPECT_EQ(layer.oscl.ab, 0);
  EXPECT_EQ(layer.oscl.wl, 0);
  EXPECT_EQ(layer.fcw, 0.0022);
  EXPECT_NEAR(layer.fricf.ustcs, 9.9499e-3, 5e-8);
  EXPECT_EQ(layer.ustcws, layer.fricf.ustcs);
  EXPECT_EQ(layer.ustcw, layer.fricf.ustc);
  EXPECT_NEAR(layer.ustcw, 0.014089, 5e-7);
  EXPECT_NEAR(layer.u100, 0.3, 1e-15);
  EXPECT_EQ(layer.ua, layer.u100);
  EXPECT_EQ(layer.z0, 0.006 / 30);
  EXPECT_EQ(layer.fricf.phi100, 0);
  expect_fixed_results();
  expect_cohesive_step_with(layer.ustcws, layer.u100, conc0, bed0);
}

TEST_F(VarnoxTest, WavesOnly) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0, 40, 1, 8, 70));
  EXPECT_NEAR(layer.ub, 0.39002, 5e-6);
  EXPECT_NEAR(layer.oscl.ab, 0.49659, 5e-6);
  EXPECT_NEAR(layer.oscl.wl, 70.898, 5e-4);
  EXPECT_NEAR(layer.fcw, 0.023196, 5e-7);
  EXPECT_NEAR(layer.ustcws, 0.042003, 5e-7);
  EXPECT_EQ(layer.ustcws, layer.fricf.ustws);
  EXPECT_EQ(layer.ustcw, 0);
  EXPECT_EQ(layer.ua, 0);
  EXPECT_EQ(layer.u100, 0);
  expect_fixed_results();
  expect_cohesive_step_with(layer.ustcws, 0, conc0, bed0);
}

TEST_F(VarnoxTest, WavesAndCurrent) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0.3, 0, 1, 8, 30));
  EXPECT_NEAR(layer.ustcws, 0.048592, 5e-7);
  EXPECT_EQ(layer.fricf.ustcwse, layer.ustcws);
  EXPECT_EQ(layer.ustcw, 0);
  EXPECT_NEAR(layer.fcw, 0.020844, 5e-7);
  EXPECT_NEAR(layer.ua, 0.13564, 5e-6);
  EXPECT_NEAR(layer.u100, 0.3, 1e-12);
  EXPECT_NEAR(layer.fricf.deltacw, 0.049495, 5e-7);
  EXPECT_NEAR(layer.fricf.z0c, 4.1420e-3, 5e-8);
  EXPECT_NEAR(layer.fricf.phi100, 0.5236, 5e-5);
  EXPECT_EQ(layer.fricf.ustc, 0);
  expect_fixed_results();
  expect_cohesive_step_with(layer.ustcws, layer.u100, conc0, bed0);
}

TEST_F(VarnoxTest, FlatSeaIsCurrentOnlyButKeepsItsWaveLength) {
  ASSERT_TRUE(step(0.3, 0, 0, 8, 30));
  EXPECT_EQ(layer.ub, 0);
  EXPECT_EQ(layer.oscl.ab, 0);
  EXPECT_NEAR(layer.oscl.wl, 70.898, 5e-4);
  EXPECT_EQ(layer.fcw, 0.0022);
  EXPECT_EQ(layer.ustcws, layer.fricf.ustcs);
}

TEST_F(VarnoxTest, StillWaterGivesNoStress) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0, 0, 0, 0, 0));
  EXPECT_EQ(layer.ustcws, 0);
  EXPECT_EQ(layer.ustcw, 0);
  expect_fixed_results();
  expect_cohesive_step_with(0, 0, conc0, bed0);
  EXPECT_EQ(stepped.tau0eff, 0);
}

// Regression: a cohesive roughness of 0 under waves and current made the
// boundary-layer iteration loop for ever. The step now reports failure and
// leaves the bed and the water alone, with no cohesive results.
TEST_F(VarnoxTest, NonConvergingBoundaryLayerLeavesTheStateAlone) {
  model.cconst.z0coh = 0;
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  EXPECT_FALSE(step(0.3, 0, 1, 8, 30));
  EXPECT_EQ(conc, conc0);
  EXPECT_EQ(bedcha.values, bed0.values);
  for (double v :
       {stepped.edrate, stepped.zs, stepped.sedm, stepped.tconc, stepped.taos, stepped.tau0eff}) {
    EXPECT_EQ(v, 0);
  }
}

// A driver computes the boundary layer once per data line and then runs only
// the cohesive step on the line's later sub-steps: that must leave exactly
// what a full core step on every sub-step leaves.
TEST_F(VarnoxTest, LaterSubStepsOfALineMayReuseTheBoundaryLayer) {
  Conc full_conc = conc;
  Bed full_bed = bedcha;
  VarnoxResult full;
  for (int substep = 0; substep < 3; ++substep) {
    full = varnox(model, {kWaves, rhow, visc, kTimedr, kAulva}, full_conc, full_bed);
    ASSERT_TRUE(full.layer.converged);
  }

  const BoundaryLayer once = varnox_boundary_layer(model, kWaves);
  ASSERT_TRUE(once.converged);
  CohesiveResult last;
  for (int substep = 0; substep < 3; ++substep) {
    last = varnox_cohesive_step(model, {kD, rhow, visc, kTimedr, kAulva, once.ustcws, once.u100},
                                conc, bedcha);
  }

  EXPECT_EQ(conc, full_conc);
  EXPECT_EQ(bedcha.values, full_bed.values);
  const auto layer_values = [](const BoundaryLayer& l) {
    return std::vector<double>{l.ub,         l.fcw,         l.ua,           l.u100,
                               l.ustcws,     l.ustcw,       l.z0,           l.oscl.ab,
                               l.oscl.wl,    l.fricf.ustcs, l.fricf.z0c,    l.fricf.deltacw,
                               l.fricf.phib, l.fricf.rkb,   l.fricf.ustcwse};
  };
  EXPECT_EQ(layer_values(once), layer_values(full.layer));
  const auto step_values = [](const CohesiveResult& c) {
    return std::vector<double>{c.edrate, c.zs, c.sedm, c.tconc, c.taos, c.tau0eff};
  };
  EXPECT_EQ(step_values(last), step_values(full.step));
}

TEST_F(VarnoxTest, TwoModelsShareNothing) {
  Model other = model;
  other.cconst.z0coh = 0.001;  // a rougher bed in the other run
  ASSERT_TRUE(step(0.3, 0, 1, 8, 30));
  const double ustcws = layer.ustcws;
  Conc other_conc = conc;
  Bed other_bed = bedcha;
  const VarnoxResult rough =
      varnox(other, {kWaves, rhow, visc, kTimedr, kAulva}, other_conc, other_bed);
  ASSERT_TRUE(rough.layer.converged);
  EXPECT_GT(rough.layer.ustcws, ustcws);
  EXPECT_EQ(varnox_boundary_layer(model, kWaves).ustcws, ustcws);  // untouched by the other run
}

}  // namespace
}  // namespace lumora
