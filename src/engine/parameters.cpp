// The parameter table, the parameters of a run and the parameter file.
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/parameter_fields.h"
#include "lumora/lumora.h"
#include "text/freeform_read.h"
#include "text/freeform_write.h"
#include "text/lines.h"
#include "text/record_format.h"

namespace lumora {

namespace {

constexpr std::array<ParameterInfo, kParameterCount> kInfo = {{
    {"CSULVA", "-", "factor of the stress that a seaweed (Ulva) cover passes on to the bed"},
    {"TMULVA", "Pa", "lower stress bound of the Ulva correction"},
    {"TRULVA", "Pa", "upper stress bound of the Ulva correction"},
    {"RKERO", "Pa^-0.5", "exponent factor of the erosion rate E0*exp(RKERO*(tau-tauce)^0.5)"},
    {"E0", "kg/m2/s", "scale of the erosion rate"},
    {"CDISRUPT", "m/s/Pa^0.5", "floc disruption factor of eroded mud"},
    {"CLIM1", "kg/m3", "total concentration above which flocs settle faster"},
    {"CLIM2", "kg/m3", "total concentration above which settling is hindered"},
    {"KFLOC", "m/s/(kg/m3)^MFLOC", "factor of the floc settling velocity KFLOC*C^MFLOC"},
    {"MFLOC", "-", "exponent of the floc settling velocity"},
    {"RHOCLAY", "kg/m3", "density of the clay mineral (hindered settling)"},
    {"CTAUDEP", "-", "factor of the critical stress for deposition of a class"},
    {"PRS", "-", "share by which the deposition flux is reduced"},
    {"RHOMUD", "kg/m3", "dry density of freshly deposited mud"},
    {"DPROFA", "kg/m3", "consolidated density law A-B*exp(-C*m)-D*exp(-E*m), m the dry mass above"},
    {"DPROFB", "kg/m3", "see DPROFA"},
    {"DPROFC", "m2/kg", "see DPROFA"},
    {"DPROFD", "kg/m3", "see DPROFA"},
    {"DPROFE", "m2/kg", "see DPROFA"},
    {"CONSOA", "1/s", "consolidation rate towards the consolidated density"},
    {"TEROA", "Pa/(kg/m3)^TEROB", "critical erosion stress law A*rho^B*(1+C*(1-exp(D*m)))"},
    {"TEROB", "-", "see TEROA"},
    {"TEROC", "-", "see TEROA"},
    {"TEROD", "m2/kg", "see TEROA"},
    {"CDRAGRED", "m3/kg", "drag reduction by suspended sediment, exp(CDRAGRED*C) when negative"},
    {"Z0COH", "m", "roughness length of the cohesive bed (hydrodynamic modes)"},
    {"FCWCOH", "-", "friction factor of the cohesive bed under a current alone"},
    {"WSCLAY", "class", "lowest settling class on which eroded mud is centred (0 to 21)", true},
    {"DOCOMPACT", "switch", "1: consolidate the bed every sub-step; 0: never", true},
}};

constexpr int kPlaceholder = -999;  // keeps the current value
constexpr int kLastClass = nbconc;  // WSCLAY is a class index from 0 to 21

struct Values {
  std::array<double, kRealParameters.size()> reals;
  std::array<std::int32_t, kIntegerParameters.size()> integers;
};

// Reads the 29 values; each attempt starts from the placeholders, so nothing
// of a skipped line is kept. False at the end of the file.
bool read_values(std::istream& file, Values& values) {
  FreeformReader reader(file);
  std::vector<FreeformReader::Item> items;
  for (double& value : values.reals) items.push_back(FreeformReader::Item::real(value));
  for (std::int32_t& value : values.integers) {
    items.push_back(FreeformReader::Item::integer(value));
  }
  for (;;) {
    values.reals.fill(kPlaceholder);
    values.integers.fill(kPlaceholder);
    switch (reader.read(items)) {
      case FreeformReader::Status::ok:
        return true;
      case FreeformReader::Status::error:
        continue;  // a title line: try again on the next one
      case FreeformReader::Status::end_of_file:
        return false;
    }
  }
}

std::string log_line(std::string_view key, const std::string& value) {
  return std::string(9, ' ') + std::string(key) + " was set to" + value + "\n";
}

[[noreturn]] void reject_wsclay() { throw Error(console_line("WSCLAY must be between 0 and 21.")); }

// Index of key in the table, or -1.
int find_key(std::string_view key) {
  for (std::size_t i = 0; i < kInfo.size(); ++i) {
    if (kInfo[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

int checked_key(std::string_view key) {
  const int index = find_key(key);
  if (index < 0) throw Error(" " + std::string(key) + " is not a parameter key.\n");
  return index;
}

}  // namespace

std::span<const ParameterInfo> parameter_table() { return kInfo; }

Parameters::Parameters() { iniconst(model_.cconst, model_.wsclass, model_.mconst); }

Parameters Parameters::from_file(const std::string& path) {
  Parameters parameters;
  parameters.apply_file(path);
  return parameters;
}

void Parameters::apply_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  Values values;
  if (!file || !read_values(file, values)) {
    throw Error("\nError during opening/writing file " + path + "\n\n");
  }
  // An index outside the classes would make erosion read outside them.
  const std::int32_t wsclay = values.integers[0];
  if (wsclay != kPlaceholder && (wsclay < 0 || wsclay > kLastClass)) reject_wsclay();

  Cconst& cconst = model_.cconst;
  std::string log;
  for (std::size_t i = 0; i < kRealParameters.size(); ++i) {
    if (values.reals[i] == kPlaceholder) continue;
    cconst.*kRealParameters[i].field = values.reals[i];
    log += log_line(kRealParameters[i].key, format_g(12, 5, values.reals[i]));
  }
  for (std::size_t i = 0; i < kIntegerParameters.size(); ++i) {
    if (values.integers[i] == kPlaceholder) continue;
    cconst.*kIntegerParameters[i].field = values.integers[i];
    log += log_line(kIntegerParameters[i].key, format_i(4, values.integers[i]));
  }
  // The parameters are final now: their fixed powers serve every step.
  fix_powers(cconst);
  log_ = log.empty() ? log
                     : "Following default parameters for the cohesive algorithm were modified\n" +
                           log + "\n\n";
}

void Parameters::set(std::string_view key, double value) {
  const std::size_t index = static_cast<std::size_t>(checked_key(key));
  Cconst& cconst = model_.cconst;
  if (index < kRealParameters.size()) {
    cconst.*kRealParameters[index].field = value;
  } else {
    if (!(std::trunc(value) == value) || std::abs(value) > std::numeric_limits<int>::max()) {
      throw Error(" " + std::string(key) + " takes a whole number.\n");
    }
    const int integer = static_cast<int>(value);
    const IntegerParameter& p = kIntegerParameters[index - kRealParameters.size()];
    if (&p == &kIntegerParameters[0] && (integer < 0 || integer > kLastClass)) reject_wsclay();
    cconst.*p.field = integer;
  }
  fix_powers(cconst);
}

double Parameters::get(std::string_view key) const {
  const std::size_t index = static_cast<std::size_t>(checked_key(key));
  const Cconst& cconst = model_.cconst;
  if (index < kRealParameters.size()) return cconst.*kRealParameters[index].field;
  return cconst.*kIntegerParameters[index - kRealParameters.size()].field;
}

}  // namespace lumora
