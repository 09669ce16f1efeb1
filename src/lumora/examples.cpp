#include "lumora/examples.h"

#include <array>
#include <span>
#include <string_view>

#include "lumora/example_texts.h"
#include "lumora/lumora.h"
#include "text/lines.h"
#include "text/record_format.h"

namespace lumora {

namespace {

constexpr std::size_t kLineBuffer = 500;  // characters of a line of the example files

void add_line(std::string& out, std::string_view line) {
  out += line;
  out += '\n';
}

void add_lines(std::string& out, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) add_line(out, line);
}

// A blank-separated line made tab-separated, as every table line is.
void add_tabbed_line(std::string& out, std::string_view blank_separated) {
  std::string buffer(kLineBuffer, ' ');
  buffer.replace(0, blank_separated.size(), blank_separated);
  linetab(buffer);
  add_line(out, std::string_view(buffer.data(), lastch(buffer)));
}

// The names of the values of the first data line.
std::string first_line_header() {
  std::string names = "MODE WATER_DEPTH SALINITY TEMPERATURE";
  for (int i = 1; i <= kClassCount; ++i) names += " c" + std::to_string(i);
  names += " NBED";
  for (std::string_view column : {" z", " Tero", " rho"}) {
    for (int i = 1; i <= 4; ++i) names += std::string(column) + std::to_string(i);
  }
  return names;
}

// MODE 14, depth 0.5 m, salinity 35, temperature 20, clear water, a bed of
// four rows (depths, critical erosion stresses, dry densities).
std::string first_line_example() {
  std::string values = "14 0.5 35. 20.";
  for (int i = 1; i <= kClassCount; ++i) values += " 0.0";
  values += " 4 0.0 0.005 0.02 0.05 0.2 0.3 0.4 0.45 200. 300. 400. 450.";
  return values;
}

// Lists the default class settling velocities (m/s).
void add_settling_velocities(std::string& out) {
  const std::array<double, kClassCount> velocities = Parameters().settling_velocities();
  add_lines(out, kOut1dSettlingTitle);
  for (int i = 1; i <= kClassCount; ++i) {
    add_line(out, format_i(4, i) + " " + format_f(10, 6, velocities[i - 1]));
  }
  add_line(out, "");
}

// Lists every code that has a text; a text longer than 75 characters goes on
// two lines, the second indented by four blanks.
void add_codes(std::string& out) {
  constexpr int kFirstPart = 75;
  add_lines(out, kOut1dCodesTitle);
  for (int code = 1; code <= 107; ++code) {
    if (code == 100) add_lines(out, kOut1dWarningsTitle);
    const std::string text = errtext(code);
    const int end = lastch(text);
    if (end == 1 && text[0] == ' ') continue;  // no text: not listed
    const std::string number = format_i(3, code) + " ";
    if (end <= kFirstPart) {
      add_line(out, number + text.substr(0, end));
    } else {
      add_line(out, number + text.substr(0, kFirstPart));
      add_line(out, "    " + text.substr(kFirstPart, end - kFirstPart));
    }
  }
}

}  // namespace

std::string in1d_contents() {
  std::string out;
  add_lines(out, kIn1dIntro);
  add_tabbed_line(out, first_line_header());
  add_tabbed_line(out, first_line_example());
  add_lines(out, kIn1dModes);
  add_lines(out, kIn1dLineFormats);
  add_tabbed_line(out, kIn1dHydroHeader);
  add_tabbed_line(out, kIn1dHydroExample);
  add_lines(out, kIn1dAbbreviations);
  return out;
}

std::string out1d_contents() {
  std::string out;
  add_lines(out, kOut1dDatAbbreviations);
  add_lines(out, kOut1dDa1Abbreviations);
  add_lines(out, kOut1dDa2Abbreviations);
  add_settling_velocities(out);
  add_codes(out);
  return out;
}

bool example2(Prompt& prompt, const std::filesystem::path& folder) {
  struct File {
    std::string_view name;
    std::string_view refusal;
    std::string (*contents)();
  };
  const File files[] = {
      {"IN1D.DAT", "\nGeneration of example IN1D.DAT aborted.\n", in1d_contents},
      {"OUT1D.LST", "\nGeneration of file OUT1D.LST aborted.\n", out1d_contents},
  };
  bool all_written = true;
  for (const File& file : files) {
    const std::filesystem::path path = folder / file.name;
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored) && !confirm_overwrite(prompt, file.name)) {
      prompt.out << file.refusal;
      continue;
    }
    if (!write_example_file(prompt, path, file.name, file.contents())) all_written = false;
  }
  prompt.out.flush();
  return all_written;
}

}  // namespace lumora
