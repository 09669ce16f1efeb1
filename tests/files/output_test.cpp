#include "files/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "lumora/run.h"
#include "text/freeform_write.h"
#include "text/lines.h"

namespace lumora {
namespace {

// The line as free-form text written into a 2000-character buffer, made
// tab-separated by linetab and cut at lastch: the slow way every table line
// is defined.
std::string reference_line(const CohesiveLine& line) {
  FreeformWriter writer(FreeformWriter::Target::buffer, 2000);
  if (line.error == 0) {
    writer.integer(line.time).integer(line.error);
    for (double x : {line.tau0eff, line.taucws, line.z, line.zs, line.edrate, line.tconc}) {
      writer.real(x);
    }
    writer.integer(nbconc);
    for (double c : *line.conc) writer.real(c);
    writer.integer(line.bedcha->maxbed);
    for (int i = 1; i <= kMaxbed; ++i) writer.real(line.bedcha->z(i));
    for (int i = 1; i <= kMaxbed; ++i) writer.real(line.bedcha->tau(i));
    for (int i = 1; i <= kMaxbed; ++i) writer.real(line.bedcha->rho(i));
    writer.real(line.sscmes);
  } else {
    writer.real(0.0).integer(line.error);
    for (int i = 0; i < 90; ++i) writer.real(0.0);
  }
  std::string buffer = writer.finish();
  linetab(buffer);
  return buffer.substr(0, lastch(buffer)) + "\n";
}

// The text of one row, by the formatter of the output files.
template <typename Line>
std::string row_text(const Line& line, void (*add_values)(const Line&, RowBuilder&), int stream) {
  RowBuilder builder;
  RowBatch rows;
  add_values(line, builder);
  EXPECT_TRUE(builder.end_row(rows));
  StreamTexts texts;
  format_rows(rows, texts);
  return std::string(texts.text(stream));
}

std::string fast_line(const CohesiveLine& line) {
  return row_text(line, add_cohesive_values, kCohesiveStream);
}

TEST(CohesiveLine, EqualsFreeFormTextMadeTabSeparated) {
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> exponent(-14.0, 5.0);
  std::uniform_int_distribution<int> kind(0, 9);
  auto value = [&]() -> double {
    switch (kind(random)) {
      case 0:
        return 0.0;
      case 1:
        return -0.0;
      case 2: {  // any finite bit pattern (a line that is not all finite is refused)
        double x;
        do {
          const std::uint64_t bits = random();
          std::memcpy(&x, &bits, sizeof x);
        } while (!std::isfinite(x));
        return x;
      }
      case 3:
        return std::round(std::pow(10.0, exponent(random)));
      default: {
        const double x = std::pow(10.0, exponent(random));
        return (random() & 1) ? -x : x;
      }
    }
  };
  Conc conc;
  Bed bed;
  for (int n = 0; n < 20000; ++n) {
    for (double& c : conc) c = value();
    for (int i = 0; i < 3 * kMaxbed; ++i) bed.values[i] = value();
    CohesiveLine line{static_cast<std::int32_t>(random()),
                      n % 10 == 0 ? static_cast<std::int32_t>(random() % 200) : 0,
                      value(),
                      value(),
                      value(),
                      value(),
                      value(),
                      value(),
                      &conc,
                      &bed,
                      value()};
    ASSERT_EQ(fast_line(line), reference_line(line)) << n;
  }
}

TEST(CohesiveLine, ErrorLineShowsTimeZeroTheCodeAndZeros) {
  Conc conc{};
  conc[3] = 0.5;
  Bed bed;
  bed.z(2) = 0.1;
  const CohesiveLine line{600, 20, 0.2, 0.5, -0.01, 0.001, 1e-5, 0.5, &conc, &bed, 0.3};
  std::string expected = "0.\t20";
  for (int i = 0; i < 90; ++i) expected += "\t0.";
  EXPECT_EQ(fast_line(line), expected + "\n");
}

TEST(CohesiveLine, NormalLineHas92Columns) {
  Conc conc{};
  conc[0] = 0.02;
  Bed bed;
  bed.z(2) = 0.005;
  bed.tau(1) = 0.1;
  bed.rho(1) = 180;
  const CohesiveLine line{60, 0, 0.0, 0.4, -1.5e-6, 2.5e10, -0.001, 0.02, &conc, &bed, 0.0};
  const std::string text = fast_line(line);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), kCohesiveLineValues - 1);
  const std::string start = "60\t0\t0.\t0.4\t-1.5E-006\t2.5E+010\t-0.001\t0.02\t21\t0.02\t0.\t";
  EXPECT_EQ(text.substr(0, start.size()), start);
}

// A core step's results and blocks with a distinct value in every field:
// field k holds k + 0.5, results first, then the blocks in their order.
struct DistinctCore {
  DistinctCore() {
    double next = 1.5;
    for (double* field : {&r.ub,
                          &r.fcw,
                          &r.ua,
                          &r.u100,
                          &r.ustcws,
                          &r.ustcw,
                          &r.z0,
                          &r.fall,
                          &r.rheight,
                          &r.rlength,
                          &r.c0a,
                          &r.qs,
                          &r.qsdir,
                          &r.sedm,
                          &r.sed,
                          &r.seddir,
                          &r.ustcrb,
                          &r.ustcrs,
                          &r.ustup,
                          &m.oscl.ab,
                          &m.oscl.wl,
                          &m.fricf.z0c,
                          &m.fricf.phib,
                          &m.fricf.phi100,
                          &m.fricf.deltacw,
                          &m.fricf.ustcs,
                          &m.fricf.ustws,
                          &m.fricf.ustcwse,
                          &m.fricf.ustcwsb,
                          &m.fricf.ustc,
                          &m.fricf.ustw,
                          &m.fricf.rplcoef,
                          &m.fricf.rkb,
                          &m.timin.tb1,
                          &m.timin.tb2,
                          &m.timin.ts1,
                          &m.timin.ts2,
                          &m.timin.perbed,
                          &m.timin.persusp,
                          &m.prof.c0,
                          &m.prof.taocws}) {
      *field = next;
      next += 1;
    }
  }
  CoreLine line(std::int32_t time, std::int32_t error) const {
    return CoreLine{time, error, &r, &m, -1023.5, 1.25e-3};
  }
  CoreResults r;
  CoreBlocks m;
};

std::string da1(const CoreLine& line) { return row_text(line, add_da1_values, kDa1Stream); }

std::string da2(const CoreLine& line) { return row_text(line, add_da2_values, kDa2Stream); }

TEST(CoreLines, HoldTheValuesInTheOrderOfTheirHeaders) {
  const DistinctCore core;
  EXPECT_EQ(da1(core.line(7200, 0)),
            "7200\t0\t1.5\t2.5\t3.5\t4.5\t5.5\t6.5\t7.5\t8.5\t9.5\t10.5\t11.5\t12.5\t13.5\t"
            "14.5\t15.5\t16.5\n");
  // ab, wl, the three critical velocities, eleven of fricf (not rkb), timin,
  // prof, then the water.
  EXPECT_EQ(da2(core.line(7200, 0)),
            "7200\t20.5\t21.5\t17.5\t18.5\t19.5\t22.5\t23.5\t24.5\t25.5\t26.5\t27.5\t28.5\t"
            "29.5\t30.5\t31.5\t32.5\t34.5\t35.5\t36.5\t37.5\t38.5\t39.5\t40.5\t41.5\t"
            "-1023.5\t0.00125\n");
}

TEST(CoreLines, CriticalErrorShowsTheTimeAndIntegerZeros) {
  const DistinctCore core;
  for (int code : {1, 20, 99}) {
    std::string one = "600\t" + std::to_string(code);
    for (int i = 0; i < 16; ++i) one += "\t0";
    std::string two = "600";
    for (int i = 0; i < 26; ++i) two += "\t0";
    EXPECT_EQ(da1(core.line(600, code)), one + "\n") << code;
    EXPECT_EQ(da2(core.line(600, code)), two + "\n") << code;
  }
  // A warning keeps the values.
  for (int code : {100, 107}) {
    const std::string start = "600\t" + std::to_string(code) + "\t1.5\t2.5\t";
    EXPECT_EQ(da1(core.line(600, code)).substr(0, start.size()), start) << code;
    EXPECT_EQ(da2(core.line(600, code)), da2(core.line(600, 0))) << code;
  }
}

TEST(CoreLines, EqualFreeFormTextMadeTabSeparated) {
  DistinctCore core;
  core.r.ub = -1.5e-7;
  core.r.sedm = 2.5e10;
  core.m.fricf.ustcs = 0.00994987437;
  const CoreLine line = core.line(-60, 0);
  FreeformWriter writer(FreeformWriter::Target::buffer, 2000);
  writer.integer(-60).integer(0);
  const CoreResults& r = core.r;
  for (double x : {r.ub, r.fcw, r.ua, r.u100, r.ustcws, r.ustcw, r.z0, r.fall, r.rheight, r.rlength,
                   r.c0a, r.qs, r.qsdir, r.sedm, r.sed, r.seddir}) {
    writer.real(x);
  }
  std::string buffer = writer.finish();
  linetab(buffer);
  EXPECT_EQ(da1(line), buffer.substr(0, lastch(buffer)) + "\n");
}

TEST(OutputFileNames, AreInTheOrderOfCreation) {
  EXPECT_EQ(output_file_names("run", 10),
            (std::vector<std::string>{"run.tab", "run.dat", "run.txt"}));
  EXPECT_EQ(output_file_names("a/b", 7),
            (std::vector<std::string>{"a/b.tab", "a/b.dat", "a/b.txt", "a/b.da1", "a/b.da2"}));
}

// An in-memory run keeps the doubles whose text the program's files hold:
// each row of a memory sink, put back into a line and given to the files'
// formatter, is the line of the program's .tab (.da1, .da2) file.
TEST(MemorySink, HoldsTheDoublesOfTheProgramsFiles) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-sink-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  for (const char* name : {"tidal", "tidal_waves"}) {
    const std::string input = std::string(LUMORA_SOURCE_DIR) + "/examples/" + name + ".in";
    std::istringstream no_input;
    std::ostringstream console;
    const std::vector<std::string> args = {input, (dir / name).string()};
    ASSERT_EQ(lumora::Run(console, no_input).execute(args), 0) << console.str();

    MemorySink sink;
    Simulation(Parameters(), Case::from_file(input)).run(sink);
    std::string tab, da1_text, da2_text;
    for (const std::vector<double>& row : sink.rows()) {
      Conc conc;
      Bed bed;
      std::copy(row.begin() + 9, row.begin() + 9 + nbconc, conc.begin());
      std::copy(row.begin() + 31, row.begin() + 31 + 3 * kMaxbed, bed.values.begin());
      const CohesiveLine line{static_cast<std::int32_t>(row[0]),
                              static_cast<std::int32_t>(row[1]),
                              row[2],
                              row[3],
                              row[4],
                              row[5],
                              row[6],
                              row[7],
                              &conc,
                              &bed,
                              row[91]};
      tab += fast_line(line);
    }
    EXPECT_EQ(tab, read(dir / (std::string(name) + ".tab"))) << name;

    for (std::size_t i = 0; i < sink.da1_rows().size(); ++i) {
      const std::vector<double>& one = sink.da1_rows()[i];
      const std::vector<double>& two = sink.da2_rows()[i];
      CoreResults r;
      CoreBlocks b;
      double* const da1_fields[] = {&r.ub,    &r.fcw,  &r.ua,      &r.u100,    &r.ustcws, &r.ustcw,
                                    &r.z0,    &r.fall, &r.rheight, &r.rlength, &r.c0a,    &r.qs,
                                    &r.qsdir, &r.sedm, &r.sed,     &r.seddir};
      for (std::size_t k = 0; k < std::size(da1_fields); ++k) *da1_fields[k] = one[k + 2];
      double* const da2_fields[] = {
          &b.oscl.ab,       &b.oscl.wl,       &r.ustcrb,        &r.ustcrs,        &r.ustup,
          &b.fricf.z0c,     &b.fricf.phib,    &b.fricf.phi100,  &b.fricf.deltacw, &b.fricf.ustcs,
          &b.fricf.ustws,   &b.fricf.ustcwse, &b.fricf.ustcwsb, &b.fricf.ustc,    &b.fricf.ustw,
          &b.fricf.rplcoef, &b.timin.tb1,     &b.timin.tb2,     &b.timin.ts1,     &b.timin.ts2,
          &b.timin.perbed,  &b.timin.persusp, &b.prof.c0,       &b.prof.taocws};
      for (std::size_t k = 0; k < std::size(da2_fields); ++k) *da2_fields[k] = two[k + 1];
      const CoreLine line{static_cast<std::int32_t>(one[0]),
                          static_cast<std::int32_t>(one[1]),
                          &r,
                          &b,
                          two[25],
                          two[26]};
      da1_text += row_text(line, add_da1_values, kDa1Stream);
      da2_text += row_text(line, add_da2_values, kDa2Stream);
    }
    if (std::string(name) == "tidal_waves") {
      const std::string da1 = read(dir / "tidal_waves.da1");
      const std::string da2 = read(dir / "tidal_waves.da2");
      EXPECT_EQ(da1_text, da1.substr(da1.find('\n') + 1));
      EXPECT_EQ(da2_text, da2.substr(da2.find('\n') + 1));
      EXPECT_FALSE(da1_text.empty());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumora
