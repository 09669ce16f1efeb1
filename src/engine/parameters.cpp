// The parameter table, the parameters of a run and the parameter file.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/input.h"
#include "engine/parameter_fields.h"
#include "engine/parameters_access.h"
#include "lumora/lumora.h"
#include "text/freeform_read.h"
#include "text/freeform_write.h"
#include "text/lines.h"
#include "text/record_format.h"

namespace lumora {

namespace {

// The domains of the keys: the texts a value outside them is told.
constexpr std::string_view kPositive = "greater than 0";
constexpr std::string_view kNonNegative = "at least 0";
constexpr std::string_view kFraction = "between 0 and 1";
constexpr std::string_view kNonPositive = "at most 0";
constexpr std::string_view kFinite = "a finite number";
constexpr std::string_view kClassIndex = "a class index from 0 to 21";
constexpr std::string_view kAnyInteger = "any integer";

// Rates, densities and bounds that the formulas divide by or take the root
// or logarithm of must keep their sign; exponents and factors of either
// sign need only be numbers.
constexpr std::array<ParameterInfo, kParameterCount> kInfo = {{
    {"CSULVA", "-", "factor of the stress that a seaweed (Ulva) cover passes on to the bed",
     kNonNegative},
    {"TMULVA", "Pa", "lower stress bound of the Ulva correction", kNonNegative},
    {"TRULVA", "Pa", "upper stress bound of the Ulva correction", kPositive},
    {"RKERO", "Pa^-0.5", "exponent factor of the erosion rate E0*exp(RKERO*(tau-tauce)^0.5)",
     kFinite},
    {"E0", "kg/m2/s", "scale of the erosion rate", kNonNegative},
    {"CDISRUPT", "m/s/Pa^0.5", "floc disruption factor of eroded mud", kNonNegative},
    {"CLIM1", "kg/m3", "total concentration above which flocs settle faster", kNonNegative},
    {"CLIM2", "kg/m3", "total concentration above which settling is hindered", kNonNegative},
    {"KFLOC", "m/s/(kg/m3)^MFLOC", "factor of the floc settling velocity KFLOC*C^MFLOC",
     kNonNegative},
    {"MFLOC", "-", "exponent of the floc settling velocity", kFinite},
    {"RHOCLAY", "kg/m3", "density of the clay mineral (hindered settling)", kPositive},
    {"CTAUDEP", "-", "factor of the critical stress for deposition of a class", kNonNegative},
    {"PRS", "-", "share by which the deposition flux is reduced", kFraction},
    {"RHOMUD", "kg/m3", "dry density of freshly deposited mud", kPositive},
    {"DPROFA", "kg/m3", "consolidated density law A-B*exp(-C*m)-D*exp(-E*m), m the dry mass above",
     kPositive},
    {"DPROFB", "kg/m3", "see DPROFA", kNonNegative},
    {"DPROFC", "m2/kg", "see DPROFA", kNonNegative},
    {"DPROFD", "kg/m3", "see DPROFA", kNonNegative},
    {"DPROFE", "m2/kg", "see DPROFA", kNonNegative},
    {"CONSOA", "1/s", "consolidation rate towards the consolidated density", kNonNegative},
    {"TEROA", "Pa/(kg/m3)^TEROB", "critical erosion stress law A*rho^B*(1+C*(1-exp(D*m)))",
     kNonNegative},
    {"TEROB", "-", "see TEROA", kFinite},
    {"TEROC", "-", "see TEROA", kFinite},
    {"TEROD", "m2/kg", "see TEROA", kNonPositive},
    {"CDRAGRED", "m3/kg", "drag reduction by suspended sediment, exp(CDRAGRED*C) when negative",
     kFinite},
    {"Z0COH", "m", "roughness length of the cohesive bed (hydrodynamic modes)", kNonNegative},
    {"FCWCOH", "-", "friction factor of the cohesive bed under a current alone", kNonNegative},
    {"WSCLAY", "class", "lowest settling class on which eroded mud is centred (0 to 21)",
     kClassIndex, true},
    {"DOCOMPACT", "switch", "1: consolidate the bed every sub-step; 0: never", kAnyInteger, true},
}};

// The keys' texts (above) and where each is stored (parameter_fields.h) are
// two tables in one order, paired by index: the build fails when they drift.
constexpr bool texts_pair_with_fields() {
  for (std::size_t i = 0; i < kRealParameters.size(); ++i) {
    if (kInfo[i].key != kRealParameters[i].key || kInfo[i].integer) return false;
  }
  for (std::size_t i = 0; i < kIntegerParameters.size(); ++i) {
    const ParameterInfo& info = kInfo[kRealParameters.size() + i];
    if (info.key != kIntegerParameters[i].key || !info.integer) return false;
  }
  return true;
}
static_assert(texts_pair_with_fields(), "each key's texts stand where the key is stored");

constexpr int kPlaceholder = -999;  // keeps the current value
constexpr int kLastClass = nbconc;  // WSCLAY is a class index from 0 to 21

struct Values {
  std::array<double, kRealParameters.size()> reals;
  std::array<std::string, kRealParameters.size()> written;  // the reals as in the file
  std::array<std::int32_t, kIntegerParameters.size()> integers;
};

// Reads the 29 values; each attempt starts from the placeholders, so nothing
// of a skipped line is kept. False at the end of the file.
bool read_values(std::istream& file, const std::string& path, Values& values) {
  FreeformReader reader(file);
  std::vector<FreeformReader::Item> items;
  for (std::size_t i = 0; i < values.reals.size(); ++i) {
    items.push_back(FreeformReader::Item::real(values.reals[i], values.written[i]));
  }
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
      case FreeformReader::Status::line_too_long:
        throw Error(line_too_long_message(reader.line_number(), path));
    }
  }
}

std::string log_line(std::string_view key, const std::string& value) {
  return std::string(9, ' ') + std::string(key) + " was set to" + value + "\n";
}

[[noreturn]] void reject_wsclay() {
  const std::string message = "WSCLAY must be between 0 and 21.";
  throw Error(message, console_line(message));
}

// Whether a real value lies in the domain of its key (table index).
bool in_domain(std::size_t index, double value) {
  if (!std::isfinite(value)) return false;
  const std::string_view rule = kInfo[index].domain;
  if (rule == kPositive) return value > 0;
  if (rule == kNonNegative) return value >= 0;
  if (rule == kFraction) return value >= 0 && value <= 1;
  if (rule == kNonPositive) return value <= 0;
  return true;
}

// A value outside its domain, named by its text as written. An infinity or a
// NaN is no value at all, whatever the domain.
[[noreturn]] void reject_value(std::size_t index, double value, std::string_view written) {
  const std::string named = std::string(kInfo[index].key) + " = " + std::string(written);
  if (!std::isfinite(value)) throw Error(named + " is not a finite number.");
  throw Error(named + " is outside its range: it must be " + std::string(kInfo[index].domain) +
              ".");
}

// The shortest text that reads back as value, for a value given in code.
std::string shortest_text(double value) {
  std::array<char, 32> text;
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), result.ptr);
}

// Index of key in the table, or -1.
int find_key(std::string_view key) {
  for (std::size_t i = 0; i < kInfo.size(); ++i) {
    if (kInfo[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

int checked_key(std::string_view key) {
  const int index = find_key(key);
  if (index < 0) throw Error(std::string(key) + " is not a parameter key.");
  return index;
}

}  // namespace

std::span<const ParameterInfo> parameter_table() { return kInfo; }

Parameters::Parameters() : impl_(std::make_unique<Impl>()) {
  Model& model = impl_->model;
  iniconst(model.cconst, model.wsclass, model.mconst);
}

Parameters::~Parameters() = default;
Parameters::Parameters(const Parameters& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Parameters& Parameters::operator=(const Parameters& other) {
  if (this != &other) *impl_ = *other.impl_;
  return *this;
}

const std::string& Parameters::log() const { return impl_->log; }

std::array<double, kClassCount> Parameters::settling_velocities() const {
  std::array<double, kClassCount> velocities;
  std::copy_n(impl_->model.wsclass.wsc.begin(), kClassCount, velocities.begin());
  return velocities;
}

Parameters Parameters::from_file(const std::string& path) {
  Parameters parameters;
  parameters.apply_file(path);
  return parameters;
}

void Parameters::apply_file(const std::string& path) {
  // Only a regular file: a pipe or a terminal would wait for ever.
  std::error_code error;
  std::ifstream file;
  if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
  Values values;
  if (!file.is_open() || !read_values(file, path, values)) {
    const std::string message = "Error during opening/writing file " + path;
    throw Error(message, "\n" + message + "\n\n");
  }
  // The first value outside its domain, in key order, stops it all.
  for (std::size_t i = 0; i < kRealParameters.size(); ++i) {
    if (values.reals[i] != kPlaceholder && !in_domain(i, values.reals[i])) {
      reject_value(i, values.reals[i], values.written[i]);
    }
  }
  // An index outside the classes would make erosion read outside them.
  const std::int32_t wsclay = values.integers[0];
  if (wsclay != kPlaceholder && (wsclay < 0 || wsclay > kLastClass)) reject_wsclay();

  Cconst& cconst = impl_->model.cconst;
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
  impl_->log = log.empty()
                   ? log
                   : "Following default parameters for the cohesive algorithm were modified\n" +
                         log + "\n\n";
}

void Parameters::set(std::string_view key, double value) {
  const std::size_t index = static_cast<std::size_t>(checked_key(key));
  Cconst& cconst = impl_->model.cconst;
  if (index < kRealParameters.size()) {
    if (!in_domain(index, value)) reject_value(index, value, shortest_text(value));
    cconst.*kRealParameters[index].field = value;
  } else {
    if (!(std::trunc(value) == value) || std::abs(value) > std::numeric_limits<int>::max()) {
      throw Error(std::string(key) + " takes a whole number.");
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
  const Cconst& cconst = impl_->model.cconst;
  if (index < kRealParameters.size()) return cconst.*kRealParameters[index].field;
  return cconst.*kIntegerParameters[index - kRealParameters.size()].field;
}

}  // namespace lumora
