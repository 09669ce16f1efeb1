// Small bed profiles and balances shared by the cohesive tests.
#pragma once

#include <initializer_list>

#include "cohesive/bed.h"
#include "cohesive/params.h"

namespace lumora::testing_bed {

struct Row {
  double z, tau, rho;
};

// A profile of the given rows (1, 2, ...), the rest free.
inline Bed make_bed(std::initializer_list<Row> rows, int maxbed = kMaxbed) {
  Bed bed;
  bed.maxbed = maxbed;
  int i = 1;
  for (const Row& r : rows) {
    bed.z(i) = r.z;
    bed.tau(i) = r.tau;
    bed.rho(i) = r.rho;
    ++i;
  }
  return bed;
}

// Trapezoid dry mass of the used rows (kg/m2).
inline double table_mass(const Bed& bed) {
  double m = 0;
  for (int i = 1; i < count_nbed(bed); ++i) m += layer_mass(bed, i);
  return m;
}

inline double total(const Conc& conc) {
  double t = 0;
  for (double c : conc) t += c;
  return t;
}

}  // namespace lumora::testing_bed
