// Where each key of a parameter file is stored in the cohesive parameters.
#pragma once

#include <array>
#include <string_view>

#include "cohesive/params.h"

namespace lumora {

// The parameters in file order: 27 reals, then the two integers.
struct RealParameter {
  std::string_view key;
  // A pointer to member, so one table serves to read and to write the field of whichever Cconst it
  // is applied to.
  double Cconst::*field;
};
struct IntegerParameter {
  std::string_view key;
  int Cconst::*field;
};

// The position of a row is also its index in the file's value list and in kInfo, so the orders
// must match: a row moved here alone would store a value under another key.
inline constexpr std::array<RealParameter, 27> kRealParameters = {{
    {"CSULVA", &Cconst::csulva},     {"TMULVA", &Cconst::tmulva},   {"TRULVA", &Cconst::trulva},
    {"RKERO", &Cconst::rkero},       {"E0", &Cconst::e0},           {"CDISRUPT", &Cconst::cdisrupt},
    {"CLIM1", &Cconst::clim1},       {"CLIM2", &Cconst::clim2},     {"KFLOC", &Cconst::kfloc},
    {"MFLOC", &Cconst::mfloc},       {"RHOCLAY", &Cconst::rhoclay}, {"CTAUDEP", &Cconst::ctaudep},
    {"PRS", &Cconst::prs},           {"RHOMUD", &Cconst::rhomud},   {"DPROFA", &Cconst::dprofa},
    {"DPROFB", &Cconst::dprofb},     {"DPROFC", &Cconst::dprofc},   {"DPROFD", &Cconst::dprofd},
    {"DPROFE", &Cconst::dprofe},     {"CONSOA", &Cconst::consoa},   {"TEROA", &Cconst::teroa},
    {"TEROB", &Cconst::terob},       {"TEROC", &Cconst::teroc},     {"TEROD", &Cconst::terod},
    {"CDRAGRED", &Cconst::cdragred}, {"Z0COH", &Cconst::z0coh},     {"FCWCOH", &Cconst::fcwcoh},
}};
// These follow the reals, so DOCOMPACT has joint index 27 + 1 = 28. WSCLAY must stay first, as its
// range check goes by position 0.
inline constexpr std::array<IntegerParameter, 2> kIntegerParameters = {{
    {"WSCLAY", &Cconst::wsclay},
    {"DOCOMPACT", &Cconst::docompact},
}};

// Sizes kInfo, which needs one row for each key here.
inline constexpr std::size_t kParameterCount = kRealParameters.size() + kIntegerParameters.size();

}  // namespace lumora
