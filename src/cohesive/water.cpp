/*
 * Evaluates fitted polynomials in temperature and salinity; the results depend on the two
 * arguments alone, so calls are independent of each other.
 */
#include "cohesive/water.h"

#include <cmath>

namespace lumora {

void densvisc(double temp, double salin, double& rhow, double& visc) {
  const double t = temp;
  const double s = salin;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  const double t5 = t4 * t;

  visc = 0.001802863 - 6.1086e-05 * t + 1.31419e-06 * t2 - 1.35576e-08 * t3 + 2.15123e-06 * s +
         3.59406e-11 * (s * s);

  // Pure water, then the salinity terms.
  const double rho_pure = 999.842594 + 0.06793952 * t - 0.00909529 * t2 + 0.000100168 * t3 -
                          1.120083e-06 * t4 + 6.536332e-09 * t5;
  const double coef_a =
      0.824493 - 0.0040899 * t + 7.6438e-05 * t2 - 8.2467e-07 * t3 + 5.3875e-09 * t4;
  const double coef_b = -0.00572466 + 0.00010227 * t - 1.6546e-06 * t2;
  const double coef_c = 0.00048314;
  // A negative s would make pow(s, 1.5) a NaN. At s = 0 the three salinity terms vanish and rhow
  // equals rho_pure.
  rhow = rho_pure + coef_a * s + coef_b * std::pow(s, 1.5) + coef_c * (s * s);
}

}  // namespace lumora
