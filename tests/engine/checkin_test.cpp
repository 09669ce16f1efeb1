/*
 * Probes the range checks of a hydrodynamic line by changing a valid one and comparing the
 * complete list of error codes. The helper struct holds the plain values, bed and concentrations;
 * its codes() copies them into a HydroLine, runs checkin on a code list full of stale entries and
 * gathers what is left in use. One test walks the limits one case at a time, the other breaks many
 * values at once to pin the order of the codes.
 */
#include "engine/checkin.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lumora {
namespace {

// The values of a hydrodynamic line and the state it acts on; valid as built.
struct Line {
  // The wave height of 1 is above 0 and below 2d = 20, so period and direction are checked unless
  // a case sets ht to 0.
  double d = 10, uz = 0.3, z = 1, cdir = 0, ht = 1, per = 8, wdir = 30;
  double rhinp = 0, rlinp = 0, beta = 0, salin = 30, temp = 10, aulva = 0;
  Bed bedcha = surface_only();
  Conc conc = {};

  // One row at depth 0 with positive stress and density is enough for a valid bed. The function is
  // static so that the member initialiser above can call it.
  static Bed surface_only() {
    Bed bed;
    bed.z(1) = 0;
    bed.tau(1) = 0.2;
    bed.rho(1) = 500;
    return bed;
  }

  // The codes in use, in order.
  std::vector<int> codes() const {
    // The list has 20 positions, and 0 marks a free one.
    std::array<int, 20> err;
    err.fill(99);  // stale codes of an earlier line
    HydroLine line;
    line.d = d;
    line.uz = uz;
    line.z = z;
    line.cdir = cdir;
    line.ht = ht;
    line.per = per;
    line.wdir = wdir;
    line.rhinp = rhinp;
    line.rlinp = rlinp;
    line.beta = beta;
    line.salin = salin;
    line.temp = temp;
    line.aulva = aulva;
    // checkin has to clear the list itself: a 99 left behind would turn up among the codes and
    // fail the comparison.
    checkin(line, bedcha, conc, err);
    std::vector<int> used;
    bool ended = false;
    // Codes must stand without gaps from the front, so {1, 0, 3} fails even though both codes are
    // collected.
    for (int code : err) {
      if (code == 0) {
        ended = true;
      } else {
        EXPECT_FALSE(ended) << "a code after a free position";
        used.push_back(code);
      }
    }
    return used;
  }
};

// The smallest double above 360, which shows that 360 itself is still accepted and nothing beyond
// it.
const double kAbove360 = std::nextafter(360.0, 400.0);

// The whole list is compared, so a case also fails when its change sets off a check it was not
// meant to touch.
TEST(Checkin, EachBoundaryOnBothSides) {
  struct Case {
    std::string what;
    std::function<void(Line&)> change;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"valid line", [](Line&) {}, {}},
      // Depth: 0 also leaves the measurement height, the wave height and the
      // ripple height of 0 above what the depth allows.
      {"d = 0",
       [](Line& l) {
         // With d = 0 the limits collapse: z = 0.5 is above 0, ht = 0 is not below 2d = 0, and
         // rhinp = 0 is not below d, which gives 3, 5 and 9 besides 1.
         l.d = 0;
         l.z = 0.5;
         l.ht = 0;
       },
       {1, 3, 5, 9}},
      {"small d",
       [](Line& l) {
         // The default z and ht of 1 would both fail in this depth. Here z equals d, which is
         // allowed, and 0.9 is below 2d = 1.0.
         l.d = 0.5;
         l.z = 0.5;
         l.ht = 0.9;
       },
       {}},
      {"uz < 0", [](Line& l) { l.uz = -1e-9; }, {2}},
      {"uz = 0", [](Line& l) { l.uz = 0; }, {}},
      {"z = 0", [](Line& l) { l.z = 0; }, {3}},
      {"small z", [](Line& l) { l.z = 1e-6; }, {}},
      {"z = d", [](Line& l) { l.z = l.d; }, {}},
      {"z above d", [](Line& l) { l.z = std::nextafter(l.d, 20.0); }, {3}},
      {"cdir < 0", [](Line& l) { l.cdir = -1e-9; }, {4}},
      {"cdir = 360", [](Line& l) { l.cdir = 360; }, {}},
      {"cdir above 360", [](Line& l) { l.cdir = kAbove360; }, {4}},
      {"ht < 0", [](Line& l) { l.ht = -1e-9; }, {5}},
      {"ht = 0", [](Line& l) { l.ht = 0; }, {}},
      {"ht below 2d", [](Line& l) { l.ht = std::nextafter(20.0, 0.0); }, {}},
      {"ht = 2d", [](Line& l) { l.ht = 20; }, {5}},
      {"per < 0 under waves", [](Line& l) { l.per = -1e-9; }, {6}},
      {"per = 0 under waves", [](Line& l) { l.per = 0; }, {}},
      {"per < 0 without waves",
       [](Line& l) {
         // Without waves the period has no meaning, so even -1 draws no code 6.
         l.ht = 0;
         l.per = -1;
       },
       {}},
      {"wdir < 0 under waves", [](Line& l) { l.wdir = -1e-9; }, {7}},
      {"wdir = 0", [](Line& l) { l.wdir = 0; }, {}},
      {"wdir = 360", [](Line& l) { l.wdir = 360; }, {}},
      {"wdir above 360 under waves", [](Line& l) { l.wdir = kAbove360; }, {7}},
      {"wdir out without waves",
       [](Line& l) {
         l.ht = 0;
         l.wdir = -5;
       },
       {}},
      {"rhinp < 0", [](Line& l) { l.rhinp = -1e-9; }, {9}},
      {"rhinp below d",
       [](Line& l) {
         // A ripple height above 0 needs a length above 0; without this 0.1 the case would also
         // draw code 10.
         l.rhinp = std::nextafter(10.0, 0.0);
         l.rlinp = 0.1;
       },
       {}},
      {"rhinp = d",
       [](Line& l) {
         l.rhinp = 10;
         l.rlinp = 0.1;
       },
       {9}},
      {"rlinp < 0", [](Line& l) { l.rlinp = -1e-9; }, {10}},
      {"no ripples",
       [](Line& l) {
         l.rhinp = 0;
         l.rlinp = 0;
       },
       {}},
      {"ripple without length",
       [](Line& l) {
         l.rhinp = 0.01;
         l.rlinp = 0;
       },
       {10}},
      {"ripple with length",
       [](Line& l) {
         l.rhinp = 0.01;
         l.rlinp = 0.1;
       },
       {}},
      {"beta below -35", [](Line& l) { l.beta = std::nextafter(-35.0, -40.0); }, {11}},
      {"beta = -35", [](Line& l) { l.beta = -35; }, {}},
      {"beta = 35", [](Line& l) { l.beta = 35; }, {}},
      {"beta above 35", [](Line& l) { l.beta = std::nextafter(35.0, 40.0); }, {11}},
      {"salin < 0", [](Line& l) { l.salin = -1e-9; }, {12}},
      {"salin = 0", [](Line& l) { l.salin = 0; }, {}},
      {"salin = 42", [](Line& l) { l.salin = 42; }, {}},
      {"salin above 42", [](Line& l) { l.salin = std::nextafter(42.0, 50.0); }, {12}},
      {"aulva < 0", [](Line& l) { l.aulva = -1e-9; }, {14}},
      {"aulva = 1", [](Line& l) { l.aulva = 1; }, {}},
      {"aulva above 1", [](Line& l) { l.aulva = std::nextafter(1.0, 2.0); }, {14}},
      {"bed density 4000", [](Line& l) { l.bedcha.rho(1) = 4000; }, {17}},
      {"bed density below 4000",
       [](Line& l) { l.bedcha.rho(1) = std::nextafter(4000.0, 0.0); },
       {}},
      {"bed depths falling",
       [](Line& l) {
         // Depths run 0, 0.1, 0.05. Rows 2 and 3 get a valid stress and density so that only the
         // falling depth can cause code 17.
         l.bedcha.z(2) = 0.1;
         l.bedcha.z(3) = 0.05;
         l.bedcha.tau(2) = 1, l.bedcha.rho(2) = 600;
         l.bedcha.tau(3) = 1;
         l.bedcha.rho(3) = 600;
       },
       {17}},
      {"negative class", [](Line& l) { l.conc[20] = -1e-12; }, {18}},
      {"negative and huge classes",
       [](Line& l) {
         // The classes sum to 4999, above the limit of 1500, and one is negative: two faults of
         // the same input, yet code 18 appears once.
         l.conc[0] = -1;
         l.conc[5] = 5000;
       },
       {18}},
      {"total 1500",
       [](Line& l) {
         l.conc[3] = 1000;
         l.conc[10] = 500;
       },
       {}},
      {"total above 1500",
       [](Line& l) {
         l.conc[3] = 1000;
         l.conc[10] = 500.001;
       },
       {18}},
      {"temp = 0", [](Line& l) { l.temp = 0; }, {19}},
      {"small temp", [](Line& l) { l.temp = 1e-9; }, {}},
      {"temp = 35", [](Line& l) { l.temp = 35; }, {}},
      {"temp above 35", [](Line& l) { l.temp = std::nextafter(35.0, 40.0); }, {19}},
  };
  // Each case starts from a new valid line, so no change carries over to the next.
  for (const Case& c : cases) {
    Line line;
    c.change(line);
    EXPECT_EQ(line.codes(), c.codes) << c.what;
  }
}

TEST(Checkin, EveryFailedCheckInItsOrder) {
  Line line;
  line.d = -1;  // makes a positive wave height legal, so period and direction are checked
  line.uz = -1;
  line.z = 0;
  line.cdir = -1;
  // Code 5 does not end the wave checks: with ht above 0, codes 6 and 7 are still expected after
  // it.
  line.ht = 1;
  line.per = -1;
  line.wdir = 400;
  // A height of 0 is not below d = -1, so code 9 is due although the height itself is not
  // negative.
  line.rhinp = 0;
  line.rlinp = -1;
  line.beta = 40;
  line.salin = 50;
  line.aulva = 2;
  // A surface stress of 0 is what makes the bed invalid here and brings code 17.
  line.bedcha.tau(1) = 0;
  line.conc[7] = -1;
  line.temp = 36;
  // Fifteen codes, the other five positions of the list free.
  EXPECT_EQ(line.codes(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 17, 18, 19}));
}

}  // namespace
}  // namespace lumora
