// Test helpers: .dat and .da1 files written the way a run writes them, a
// scratch folder per test, and the page drawn, parsed and rendered.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "scratch_files.h"

#include "mini_xml.h"
#include "plot/command.h"
#include "plot/da1_file.h"
#include "plot/dat_file.h"

namespace lumora::test {

// A real as the run writes it: nine significant digits, a decimal point
// always, a three-digit exponent ("0.5", "60.", "1.E-005", "-2.5E+010", "0.").
inline std::string real(double x) {
  if (x == 0) return "0.";
  char text[40];
  std::snprintf(text, sizeof text, "%.9G", x < 0 ? -x : x);
  std::string s = text;
  const std::size_t e = s.find('E');
  std::string mantissa = s.substr(0, e);
  std::string exponent;
  if (e != std::string::npos) {
    const std::string digits = s.substr(e + 2);
    exponent = std::string("E") + s[e + 1] + std::string(3 - digits.size(), '0') + digits;
  }
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  return (x < 0 ? "-" : "") + mantissa + exponent;
}

inline std::string joined(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += field;
  }
  return line + "\n";
}

// One line of a .dat file (a normal line unless code is not 0).
struct DatLine {
  long long time = 0;  // s
  int code = 0;
  double tau0eff = 0;
  double taucws = 0;
  double z = 0;  // m
  double tconc = 0;
  double ssc = 0;
  std::array<double, 20> depth{0.0, 0.005, 0.02, 0.1};
  std::array<double, 20> tau{0.12, 0.2, 0.4, 0.8};
  std::array<double, 20> density{180, 250, 350, 450};
};

inline std::string dat_header(const std::string& comment) {
  return comment + "\n" + joined(dat_column_names());
}

inline std::string dat_line(const DatLine& l) {
  if (l.code != 0) {
    std::vector<std::string> fields = {"0.", std::to_string(l.code)};
    fields.resize(92, "0.");
    return joined(fields);
  }
  std::vector<std::string> fields = {
      std::to_string(l.time), "0", real(l.tau0eff), real(l.taucws), real(l.z), real(0), real(0),
      real(l.tconc),          "21"};
  for (int i = 0; i < 21; ++i) fields.push_back(real(l.tconc / 21));
  fields.push_back("20");
  for (const auto* column : {&l.depth, &l.tau, &l.density}) {
    for (double v : *column) fields.push_back(real(v));
  }
  fields.push_back(real(l.ssc));
  return joined(fields);
}

inline std::string da1_header() { return joined(da1_column_names()); }

inline std::string da1_line(long long time, int code, double ub, double u100) {
  std::vector<std::string> fields = {std::to_string(time), std::to_string(code)};
  if (code >= 1 && code <= 99) {
    fields.resize(18, "0");
  } else {
    fields.push_back(real(ub));
    for (int i = 0; i < 2; ++i) fields.push_back(real(0.01));
    fields.push_back(real(u100));
    fields.resize(18, real(0.001));
  }
  return joined(fields);
}

// A scratch folder of its own for each test, kept when the test failed.
using ScratchFolder = testing_files::TempFolder;

using testing_files::read_file;
using testing_files::write_file;

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

inline Outcome plot(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = plot_command(args, out, err);
  return {status, out.str(), err.str()};
}

// Draws base and parses the page; the test fails when either goes wrong.
inline XmlElement plot_and_parse(const std::filesystem::path& base) {
  const Outcome outcome = plot({base.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  return parse_xml(read_file(base.string() + ".svg"));
}

// Number of x,y pairs of a polyline.
inline std::size_t point_count(const XmlElement& polyline) {
  std::istringstream pairs(polyline.attr("points"));
  std::size_t count = 0;
  std::string pair;
  while (pairs >> pair) ++count;
  return count;
}

inline std::vector<std::array<double, 2>> point_pairs(const XmlElement& polyline) {
  std::vector<std::array<double, 2>> pairs;
  std::istringstream in(polyline.attr("points"));
  std::string pair;
  while (in >> pair) {
    const std::size_t comma = pair.find(',');
    pairs.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
  }
  return pairs;
}

// Texts of the elements of a class below e, in document order.
inline std::vector<std::string> texts_of(const XmlElement& e, std::string_view css_class) {
  std::vector<std::string> texts;
  for (const XmlElement* found : e.by_class(css_class)) texts.push_back(found->text);
  return texts;
}

struct PngSize {
  long width = -1;
  long height = -1;
};

// Renders svg with rsvg-convert into png and reads the size from the PNG
// header; the test fails when the renderer fails.
inline PngSize render(const std::filesystem::path& svg, const std::filesystem::path& png) {
  const auto ran = testing_files::run_child_program(
      "rsvg-convert", svg.parent_path(), {"-o", png.string(), svg.string()}, "/dev/null");
  EXPECT_EQ(ran.status, 0) << "rsvg-convert (Debian package librsvg2-bin) failed:\n"
                           << ran.console << ran.errors;
  const std::string bytes = read_file(png);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    ADD_FAILURE() << "not a PNG file: " << png;
    return {};
  }
  const auto big_endian = [&](std::size_t at) {
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {big_endian(16), big_endian(20)};
}

}  // namespace lumora::test
