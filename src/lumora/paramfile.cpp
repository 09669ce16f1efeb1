#include "lumora/paramfile.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <vector>

#include "lumora/example_texts.h"
#include "lumora/lumora.h"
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
  // The keys in file order (the reals, then the integers), blank-separated.
  std::string keys;
  for (const ParameterInfo& p : parameter_table()) {
    if (!keys.empty()) keys += ' ';
    keys += p.key;
  }
  out += tabbed_buffer(keys);

  // The placeholders as free-form text: the reals as single-precision values.
  FreeformWriter placeholders(FreeformWriter::Target::buffer, kLineBuffer);
  for (const ParameterInfo& p : parameter_table()) {
    if (p.integer) {
      placeholders.integer(kPlaceholder);
    } else {
      placeholders.real(static_cast<double>(static_cast<float>(kPlaceholder)));
    }
  }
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
