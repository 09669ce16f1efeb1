// Density and viscosity of sea water.
#pragma once

namespace lumora {

// Water temperature temp (degrees C) and salinity salin (practical salinity
// units, not negative) to the density rhow (kg/m3, the one-atmosphere
// equation of state of sea water) and the dynamic viscosity visc (Pa s).
void densvisc(double temp, double salin, double& rhow, double& visc);

}  // namespace lumora
