// Range checks of a hydrodynamic data line and of the model state it would
// act on.
#pragma once

#include <array>

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "lumora/lumora.h"

namespace lumora {

// Sets the 20 codes of err to 0, then stores the code of each failed check in
// the next free position, in the order of the checks (stopping when the list
// is full): of the line, depth d (m), current uz (m/s) at height z (m) towards
// cdir (degrees), wave height ht (m), period per (s) and direction wdir
// (degrees), ripple height rhinp and length rlinp (m), bed slope beta
// (degrees), salinity salin, temperature temp (degrees Celsius), Ulva cover
// aulva (0..1); then the current bed profile and the current class
// concentrations conc (kg/m3).
void checkin(const HydroLine& line, const Bed& bedcha, const Conc& conc, ErrList& err);

}  // namespace lumora
