/*
 * Builds the example parameter file in memory as title lines, a line of keys and a line of
 * placeholders, then hands the whole text to write_example_file. The overwrite question comes
 * before any text is made, so a refusal leaves the existing file as it was.
 */
#include "lumora/paramfile.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <vector>

#include "engine/parameter_fields.h"
#include "lumora/example_texts.h"
#include "text/freeform_read.h"
#include "text/freeform_write.h"
#include "text/lines.h"
#include "text/record_format.h"

namespace lumora {

namespace {

constexpr int kPlaceholder = -999;        // keeps the current value
constexpr std::size_t kLineBuffer = 300;  // characters of a line of INDATA.CST

// A blank-separated line made tab-separated in a line buffer, written whole.
std::string tabbed_buffer(std::string buffer) {
  // Short text is padded with blanks to 300 characters; longer text would be cut there and lose
  // its last columns.
  buffer.resize(kLineBuffer, ' ');
  linetab(buffer);
  return buffer + "\n";
}

}  // namespace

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
  // Reals before integers, as in the key line: each placeholder stands in the column of its key.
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
  // With an error code, exists does not throw: a failed check counts as no file, and no question
  // is asked.
  std::error_code ignored;
  if (std::filesystem::exists(path, ignored) && !confirm_overwrite(prompt, kName)) {
    prompt.out << "\nGeneration of file INDATA.CST aborted.\n";
    prompt.out.flush();
    // A refusal is no failure: false would make Run::execute return 1.
    return true;
  }
  return write_example_file(prompt, path, kName, indata_contents());
}

}  // namespace lumora
