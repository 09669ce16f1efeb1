// The public bed profile and the model's bed table: the same rows, the
// table with room for more.
#pragma once

#include <algorithm>

#include "cohesive/bed.h"
#include "lumora/case.h"

namespace lumora {

static_assert(kBedRows == kMaxbed, "the public profile has the rows of the driver's table");
static_assert(kClassCount == nbconc, "the public concentrations have the model's classes");

// The model's table of a profile: its kBedRows rows.
inline Bed model_bed(const BedProfile& profile) {
  Bed bed;
  bed.maxbed = kBedRows;
  std::copy(profile.values.begin(), profile.values.end(), bed.values.begin());
  return bed;
}

// The profile of a table of the driver (kBedRows rows, as model_bed makes them).
inline void copy_profile(const Bed& bed, BedProfile& profile) {
  std::copy_n(bed.values.begin(), profile.values.size(), profile.values.begin());
}

inline BedProfile bed_profile(const Bed& bed) {
  BedProfile profile;
  copy_profile(bed, profile);
  return profile;
}

}  // namespace lumora
