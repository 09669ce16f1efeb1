#include "lumora/paramfile.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <vector>

#include "lumora/example_texts.h"
#include "lumora/stop.h"
#include "text/freeform_read.h"
#include "text/freeform_write.h"
#include "text/lines.h"
#include "text/record_format.h"

namespace lumora {

namespace {

// The parameters in file order: 27 reals, then the two integers.
struct RealParameter {
  std::string_view key;
  double Cconst::*field;
};
struct IntegerParameter {
  std::string_view key;
  int Cconst::*field;
};

constexpr std::array<RealParameter, 27> kRealParameters = {{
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
constexpr std::array<IntegerParameter, 2> kIntegerParameters = {{
    {"WSCLAY", &Cconst::wsclay},
    {"DOCOMPACT", &Cconst::docompact},
}};

constexpr int kPlaceholder = -999;        // keeps the current value
constexpr int kLastClass = nbconc;        // WSCLAY is a class index from 0 to 21
constexpr std::size_t kLineBuffer = 300;  // characters of a line of INDATA.CST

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

// A blank-separated line made tab-separated in a line buffer, written whole.
std::string tabbed_buffer(std::string buffer) {
  buffer.resize(kLineBuffer, ' ');
  linetab(buffer);
  return buffer + "\n";
}

}  // namespace

std::string setcconst(std::string_view filename, Cconst& cconst, std::ostream& console) {
  const std::string name(filename.empty() ? filename : filename.substr(0, lastch(filename)));
  std::ifstream file(name, std::ios::binary);
  Values values;
  if (!file || !read_values(file, values)) {
    report_file_failure(console, name);
    throw Stop(1);
  }
  // An index outside the classes would make erosion read outside them.
  const std::int32_t wsclay = values.integers[0];
  if (wsclay != kPlaceholder && (wsclay < 0 || wsclay > kLastClass)) {
    console << console_line("WSCLAY must be between 0 and 21.");
    console.flush();
    throw Stop(1);
  }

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
  if (log.empty()) return log;
  return "Following default parameters for the cohesive algorithm were modified\n" + log + "\n\n";
}

std::string indata_contents() {
  std::string out;
  for (std::string_view line : kIndataTitle) {
    out += line;
    out += '\n';
  }
  std::string keys;
  for (const RealParameter& p : kRealParameters) keys += std::string(p.key) + " ";
  keys += std::string(kIntegerParameters[0].key) + " " + std::string(kIntegerParameters[1].key);
  out += tabbed_buffer(keys);

  // The placeholders as free-form text: the reals as single-precision values.
  FreeformWriter placeholders(FreeformWriter::Target::buffer, kLineBuffer);
  for (std::size_t i = 0; i < kRealParameters.size(); ++i) {
    placeholders.real(static_cast<double>(static_cast<float>(kPlaceholder)));
  }
  for (std::size_t i = 0; i < kIntegerParameters.size(); ++i) placeholders.integer(kPlaceholder);
  out += tabbed_buffer(placeholders.finish());
  return out;
}

bool setcconst_example(Prompt& prompt, const std::filesystem::path& folder) {
  constexpr std::string_view kName = "INDATA.CST";
  const std::filesystem::path path = folder / kName;
  std::error_code ignored;
  if (std::filesystem::exists(path, ignored) && !confirm_overwrite(prompt, kName)) {
    prompt.out << "\nGeneration of file INDATA.CST aborted.\n";
    prompt.out.flush();
    return true;
  }
  return write_example_file(prompt, path, kName, indata_contents());
}

}  // namespace lumora
