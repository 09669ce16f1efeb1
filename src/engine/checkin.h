// Range checks of a hydrodynamic data line and of the model state it would
// act on.
#pragma once

#include <array>

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora {

// Sets the 20 codes of err to 0, then stores the code of each failed check in
// the next free position, in the order of the checks (stopping when the list
// is full): depth d (m), current uz (m/s) at height z (m) towards cdir
// (degrees), wave height ht (m), period per (s) and direction wdir (degrees),
// ripple height rhinp and length rlinp (m), bed slope beta (degrees), salinity
// salin, temperature temp (degrees Celsius), Ulva cover aulva (0..1), the
// current bed profile and the current class concentrations conc (kg/m3).
void checkin(std::array<int, 20>& err, double d, double uz, double z, double cdir, double ht,
             double per, double wdir, double rhinp, double rlinp, double beta, double salin,
             double temp, double aulva, const Bed& bedcha, const Conc& conc);

}  // namespace lumora
