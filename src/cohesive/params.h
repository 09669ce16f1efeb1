// The shared blocks of the cohesive algorithm: tunable parameters (Cconst),
// class settling velocities (Wsclass) and physical constants (Mconst).
// One instance of each per run, passed by reference.
#pragma once

#include <array>
#include <cmath>

#include "cohesive/same_bits.h"

namespace lumora {

constexpr int nbconc = 21;  // number of settling-velocity classes

// Suspended concentration per class (kg/m3); element i-1 is class i.
using Conc = std::array<double, nbconc>;

// Powers of parameters that stay fixed over a run, stored with the parameters
// they were worked out from. A use compares those bit for bit, so a parameter
// changed after fix_powers only costs the power worked out afresh.
struct FixedPowers {
  double rhoclay = 0;
  double mfloc = 0;
  double rhoclay_mfloc = 0;  // rhoclay^mfloc
  double teroa = 0;
  double rhomud = 0;
  double terob = 0;
  double fresh_mud_tau = 0;  // Pa, teroa*rhomud^terob
};

struct Cconst {
  double csulva = 0;    // stress factor of an Ulva cover
  double tmulva = 0;    // Pa, lower stress bound of the Ulva correction
  double trulva = 0;    // Pa, upper stress bound of the Ulva correction
  double rkero = 0;     // Pa^-0.5, exponent factor of the erosion rate
  double e0 = 0;        // kg/m2/s, scale of the erosion rate
  double cdisrupt = 0;  // floc disruption factor
  double clim1 = 0;     // kg/m3, flocculation threshold
  double clim2 = 0;     // kg/m3, hindered settling threshold
  double kfloc = 0;     // floc settling factor
  double mfloc = 0;     // floc settling exponent
  double rhoclay = 0;   // kg/m3, clay mineral density
  double ctaudep = 0;   // factor of the critical stress for deposition
  double prs = 0;       // reduction of the deposition flux
  double rhomud = 0;    // kg/m3, dry density of fresh mud
  double dprofa = 0;    // kg/m3, consolidated density law
  double dprofb = 0;    // kg/m3
  double dprofc = 0;    // m2/kg
  double dprofd = 0;    // kg/m3
  double dprofe = 0;    // m2/kg
  double consoa = 0;    // 1/s, consolidation rate
  double teroa = 0;     // critical erosion stress law
  double terob = 0;
  double teroc = 0;
  double terod = 0;                 // m2/kg
  std::array<double, 15> wsnorm{};  // weights of eroded mud over neighbouring classes
  double cdragred = 0;              // m3/kg, drag reduction by suspended sediment
  double z0coh = 0;                 // m, roughness length of the cohesive bed
  double fcwcoh = 0;                // friction factor of the cohesive bed under a current
  int nbnorm = 0;                   // used elements of wsnorm
  int wsclay = 0;                   // lowest class on which eroded mud is centred
  int midnorm = 0;                  // index (1-based) of the central weight
  int docompact = 0;                // nonzero: consolidate the bed every step
  FixedPowers powers;               // set by fix_powers
};

struct Wsclass {
  std::array<double, 30> wsc{};  // m/s; elements 1 to 21 (index 0 to 20) are used
  // log10 of wsc, element by element, built with it: the mean settling
  // velocity of every sub-step needs them, and the classes never change.
  std::array<double, 30> log10wsc{};
};

struct Mconst {
  double g = 0;  // m/s2, the single-precision 9.81 widened
  double pi = 0;
};

// Fills the three blocks with the built-in defaults: every field of cconst,
// the 21 class settling velocities and the weights of eroded
// mud, g and pi. A second call restores exactly the same values.
void iniconst(Cconst& cconst, Wsclass& wsclass, Mconst& mconst);

// Works out cconst.powers from the current parameters; call it again once
// they are final (after a parameter file), so that every step reuses them.
void fix_powers(Cconst& cconst);

// rhoclay^mfloc, the same double as std::pow(cconst.rhoclay, cconst.mfloc).
// Here so that every step can inline the comparison.
inline double rhoclay_pow_mfloc(const Cconst& cconst) {
  const FixedPowers& p = cconst.powers;
  if (same_bits(p.rhoclay, cconst.rhoclay) && same_bits(p.mfloc, cconst.mfloc)) {
    return p.rhoclay_mfloc;
  }
  return std::pow(cconst.rhoclay, cconst.mfloc);
}

// Pa, critical stress of fresh mud: the same double as
// cconst.teroa * std::pow(cconst.rhomud, cconst.terob).
inline double fresh_mud_tau(const Cconst& cconst) {
  const FixedPowers& p = cconst.powers;
  if (same_bits(p.teroa, cconst.teroa) && same_bits(p.rhomud, cconst.rhomud) &&
      same_bits(p.terob, cconst.terob)) {
    return p.fresh_mud_tau;
  }
  return cconst.teroa * std::pow(cconst.rhomud, cconst.terob);
}

}  // namespace lumora
