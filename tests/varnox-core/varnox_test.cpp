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
    // Stale values from an earlier call: everything must be rewritten.
    blocks.oscl = Oscl{7, 7};
    r.ub = r.fcw = r.ua = r.u100 = r.ustcws = r.ustcw = r.z0 = r.sedm = r.seddir = 7;
    r.edrate = r.zs = r.taos = r.tconc = r.tau0eff = 7;
    r.rheight = 0.02;
    r.rlength = 0.15;
  }

  bool step(double uz, double cdir, double ht, double per, double wdir) {
    return varnox(model, blocks, {kD, uz, kZ, cdir, ht, per, wdir, kGd}, rhow, visc, conc, bedcha,
                  kTimedr, kAulva, r);
  }

  // The results and blocks that do not depend on the case.
  void expect_fixed_results(double cdir) const {
    EXPECT_EQ(r.seddir, cdir);
    EXPECT_EQ(r.rheight, 0.02);
    EXPECT_EQ(r.rlength, 0.15);
    EXPECT_EQ(blocks.fricf.rplcoef, 1);
    EXPECT_EQ(blocks.fricf.ustcwsb, 0);
    EXPECT_EQ(blocks.fricf.ustw, 0);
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
    EXPECT_EQ(r.edrate, step.edrate);
    EXPECT_EQ(r.zs, step.zs);
    EXPECT_EQ(r.sedm, step.sedm);
    EXPECT_EQ(r.tconc, step.tconc);
    EXPECT_EQ(r.taos, step.taos);
    EXPECT_EQ(r.tau0eff, step.tau0eff);
  }

  Model model;
  CoreBlocks blocks;
  Conc conc{};
  Bed bedcha;
  double rhow = 0, visc = 0;
  CoreResults r;
};

TEST_F(VarnoxTest, CurrentOnly) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0.3, 40, 1, 0, 70));
  EXPECT_EQ(r.ub, 0);
  EXPECT_EQ(blocks.oscl.ab, 0);
  EXPECT_EQ(blocks.oscl.wl, 0);
  EXPECT_EQ(r.fcw, 0.0022);
  EXPECT_NEAR(blocks.fricf.ustcs, 9.9499e-3, 5e-8);
  EXPECT_EQ(r.ustcws, blocks.fricf.ustcs);
  EXPECT_EQ(r.ustcw, blocks.fricf.ustc);
  EXPECT_NEAR(r.ustcw, 0.014089, 5e-7);
  EXPECT_NEAR(r.u100, 0.3, 1e-15);
  EXPECT_EQ(r.ua, r.u100);
  EXPECT_EQ(r.z0, 0.006 / 30);
  EXPECT_EQ(blocks.fricf.phi100, 0);
  expect_fixed_results(40);
  expect_cohesive_step_with(r.ustcws, r.u100, conc0, bed0);
}

TEST_F(VarnoxTest, WavesOnly) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0, 40, 1, 8, 70));
  EXPECT_NEAR(r.ub, 0.39002, 5e-6);
  EXPECT_NEAR(blocks.oscl.ab, 0.49659, 5e-6);
  EXPECT_NEAR(blocks.oscl.wl, 70.898, 5e-4);
  EXPECT_NEAR(r.fcw, 0.023196, 5e-7);
  EXPECT_NEAR(r.ustcws, 0.042003, 5e-7);
  EXPECT_EQ(r.ustcws, blocks.fricf.ustws);
  EXPECT_EQ(r.ustcw, 0);
  EXPECT_EQ(r.ua, 0);
  EXPECT_EQ(r.u100, 0);
  expect_fixed_results(40);
  expect_cohesive_step_with(r.ustcws, 0, conc0, bed0);
}

TEST_F(VarnoxTest, WavesAndCurrent) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0.3, 0, 1, 8, 30));
  EXPECT_NEAR(r.ustcws, 0.048592, 5e-7);
  EXPECT_EQ(blocks.fricf.ustcwse, r.ustcws);
  EXPECT_EQ(r.ustcw, 0);
  EXPECT_NEAR(r.fcw, 0.020844, 5e-7);
  EXPECT_NEAR(r.ua, 0.13564, 5e-6);
  EXPECT_NEAR(r.u100, 0.3, 1e-12);
  EXPECT_NEAR(blocks.fricf.deltacw, 0.049495, 5e-7);
  EXPECT_NEAR(blocks.fricf.z0c, 4.1420e-3, 5e-8);
  EXPECT_NEAR(blocks.fricf.phi100, 0.5236, 5e-5);
  EXPECT_EQ(blocks.fricf.ustc, 0);
  expect_fixed_results(0);
  expect_cohesive_step_with(r.ustcws, r.u100, conc0, bed0);
}

TEST_F(VarnoxTest, FlatSeaIsCurrentOnlyButKeepsItsWaveLength) {
  ASSERT_TRUE(step(0.3, 0, 0, 8, 30));
  EXPECT_EQ(r.ub, 0);
  EXPECT_EQ(blocks.oscl.ab, 0);
  EXPECT_NEAR(blocks.oscl.wl, 70.898, 5e-4);
  EXPECT_EQ(r.fcw, 0.0022);
  EXPECT_EQ(r.ustcws, blocks.fricf.ustcs);
}

TEST_F(VarnoxTest, StillWaterGivesNoStress) {
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  ASSERT_TRUE(step(0, 0, 0, 0, 0));
  EXPECT_EQ(r.ustcws, 0);
  EXPECT_EQ(r.ustcw, 0);
  expect_fixed_results(0);
  expect_cohesive_step_with(0, 0, conc0, bed0);
  EXPECT_EQ(r.tau0eff, 0);
}

// Regression: a cohesive roughness of 0 under waves and current made the
// boundary-layer iteration loop for ever. The step now reports failure and
// leaves the bed, the water and the cohesive results alone.
TEST_F(VarnoxTest, NonConvergingBoundaryLayerLeavesTheStateAlone) {
  model.cconst.z0coh = 0;
  r.tau0eff = 7;
  const Conc conc0 = conc;
  const Bed bed0 = bedcha;
  EXPECT_FALSE(step(0.3, 0, 1, 8, 30));
  EXPECT_EQ(conc, conc0);
  EXPECT_EQ(bedcha.values, bed0.values);
  EXPECT_EQ(r.tau0eff, 7);
  EXPECT_EQ(r.edrate, 7);
  EXPECT_EQ(r.zs, 7);
  EXPECT_EQ(r.tconc, 7);
  EXPECT_EQ(r.taos, 7);
  EXPECT_EQ(r.rheight, 0.02);
  EXPECT_EQ(r.rlength, 0.15);
}

// A driver computes the boundary layer once per data line and then runs only
// the cohesive step on the line's later sub-steps: that must leave exactly
// what a full core step on every sub-step leaves.
TEST_F(VarnoxTest, LaterSubStepsOfALineMayReuseTheBoundaryLayer) {
  Model full_model = model;
  CoreBlocks full_blocks = blocks;
  Conc full_conc = conc;
  Bed full_bed = bedcha;
  CoreResults full = r;
  for (int substep = 0; substep < 3; ++substep) {
    ASSERT_TRUE(varnox(full_model, full_blocks, kWaves, rhow, visc, full_conc, full_bed, kTimedr,
                       kAulva, full));
  }

  ASSERT_TRUE(varnox_boundary_layer(model, blocks, kWaves, r));
  for (int substep = 0; substep < 3; ++substep) {
    varnox_cohesive_step(model, kD, rhow, visc, conc, bedcha, kTimedr, kAulva, r);
  }

  EXPECT_EQ(conc, full_conc);
  EXPECT_EQ(bedcha.values, full_bed.values);
  const auto results = [](const CoreResults& c) {
    return std::vector<double>{c.ub, c.fcw,     c.ua,      c.u100,   c.ustcws, c.ustcw,
                               c.z0, c.rheight, c.rlength, c.sedm,   c.seddir, c.edrate,
                               c.zs, c.taos,    c.tconc,   c.tau0eff};
  };
  EXPECT_EQ(results(r), results(full));
  EXPECT_EQ(blocks.oscl.ab, full_blocks.oscl.ab);
  EXPECT_EQ(blocks.oscl.wl, full_blocks.oscl.wl);
  EXPECT_EQ(blocks.fricf.ustcs, full_blocks.fricf.ustcs);
  EXPECT_EQ(blocks.fricf.z0c, full_blocks.fricf.z0c);
  EXPECT_EQ(blocks.fricf.deltacw, full_blocks.fricf.deltacw);
}

TEST_F(VarnoxTest, TwoModelsShareNothing) {
  Model other = model;
  CoreBlocks other_blocks;
  other.cconst.z0coh = 0.001;  // a rougher bed in the other run
  ASSERT_TRUE(step(0.3, 0, 1, 8, 30));
  const double ustcws = r.ustcws;
  CoreResults other_results;
  Conc other_conc = conc;
  Bed other_bed = bedcha;
  ASSERT_TRUE(varnox(other, other_blocks, kWaves, rhow, visc, other_conc, other_bed, kTimedr,
                     kAulva, other_results));
  EXPECT_GT(other_results.ustcws, ustcws);
  EXPECT_EQ(blocks.fricf.ustcwse, ustcws);  // untouched by the other run
}

}  // namespace
}  // namespace lumora
