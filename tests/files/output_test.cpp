/*
 * Compares the rows of the result tables with text built by a slower route. A line of values goes
 * through a RowBuilder into a RowBatch, and format_rows turns the batch into the text of each
 * stream; free-form text made tab-separated is the yardstick. Other tests spell out whole rows, so
 * that column order, number forms and the rows of error codes are fixed by hand. The last test
 * runs example cases twice, once to files and once to a memory sink, and formats the sink's rows
 * again to get the files' text.
 */
#include "files/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <string>

#include "lumora/run.h"
#include "text/freeform_write.h"
#include "text/lines.h"
#include "scratch_files.h"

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
    // Each count stands as an integer column before its group: 21 before the concentrations, 20
    // before the three groups of bed values.
    writer.integer(kClassCount);
    for (double c : line.conc) writer.real(c);
    writer.integer(kBedRows);
    for (int i = 1; i <= kBedRows; ++i) writer.real(line.bedcha.z(i));
    for (int i = 1; i <= kBedRows; ++i) writer.real(line.bedcha.tau(i));
    for (int i = 1; i <= kBedRows; ++i) writer.real(line.bedcha.rho(i));
    writer.real(line.sscmes);
  } else {
    // An error line loses its time as well: a real 0, the code and 90 zeros still make the 92
    // columns of a normal line.
    writer.real(0.0).integer(line.error);
    for (int i = 0; i < 90; ++i) writer.real(0.0);
  }
  std::string buffer = writer.finish();
  // The cut comes after linetab, because the length wanted is that of the tab-separated text, not
  // of the padded one.
  linetab(buffer);
  return buffer.substr(0, lastch(buffer)) + "\n";
}

// The text of one row, by the formatter of the output files.
template <typename Line>
std::string row_text(const Line& line, void (*add_values)(const Line&, RowBuilder&), int stream) {
  // The stream must be the one add_values begins its line on, since only that stream's text is
  // returned. The check is an EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value.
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

// The seed is fixed, so a failure at line n comes back on the next run with the same library.
// About six values in ten are signed powers of ten between 1e-14 and 1e5; the other kinds bring
// zeros of both signs, whole numbers and extreme magnitudes.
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
        // Infinity and NaN have all exponent bits set, about 1 pattern in 2048, so the loop rarely
        // draws again. The copy by memcpy reads the bits as a double without breaking the aliasing
        // rules.
        do {
          const std::uint64_t bits = random();
          std::memcpy(&x, &bits, sizeof x);
        } while (!std::isfinite(x));
        return x;
      }
      case 3:
        // Powers below 0.5 round to 0, so many of these are zeros again; the rest are whole
        // numbers up to 100000.
        return std::round(std::pow(10.0, exponent(random)));
      default: {
        const double x = std::pow(10.0, exponent(random));
        return (random() & 1) ? -x : x;
      }
    }
  };
  Conc conc;
  BedProfile bed;
  for (int n = 0; n < 20000; ++n) {
    for (double& c : conc) c = value();
    for (double& v : bed.values) v = value();
    // The cast keeps the low 32 bits, so negative times come up too. Every tenth line draws a code
    // from 0 to 199; here any code but 0 gives the row of zeros, even from 100 up, where a core
    // line keeps its values. A braced list is evaluated from left to right, so the draws fall to
    // the fields in a fixed order.
    CohesiveLine line{static_cast<std::int32_t>(random()),
                      n % 10 == 0 ? static_cast<std::int32_t>(random() % 200) : 0,
                      value(),
                      value(),
                      value(),
                      value(),
                      value(),
                      value(),
                      conc,
                      bed,
                      value()};
    ASSERT_EQ(fast_line(line), reference_line(line)) << n;
  }
}

// The fields are given non-zero values so that one that leaks into the row is seen. The time reads
// "0." and not "0", as it is written as a real here.
TEST(CohesiveLine, ErrorLineShowsTimeZeroTheCodeAndZeros) {
  Conc conc{};
  conc[3] = 0.5;
  BedProfile bed;
  bed.z(2) = 0.1;
  const CohesiveLine line{600, 20, 0.2, 0.5, -0.01, 0.001, 1e-5, 0.5, conc, bed, 0.3};
  std::string expected = "0.\t20";
  for (int i = 0; i < 90; ++i) expected += "\t0.";
  EXPECT_EQ(fast_line(line), expected + "\n");
}

TEST(CohesiveLine, NormalLineHas92Columns) {
  Conc conc{};
  conc[0] = 0.02;
  BedProfile bed;
  bed.z(2) = 0.005;
  bed.tau(1) = 0.1;
  bed.rho(1) = 180;
  const CohesiveLine line{60, 0, 0.0, 0.4, -1.5e-6, 2.5e10, -0.001, 0.02, conc, bed, 0.0};
  const std::string text = fast_line(line);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), kCohesiveLineValues - 1);
  // Shows the number forms side by side: integers have no point, a whole real ends in one, 0.001
  // stays plain, and 1.5e-6 and 2.5e10 take an exponent of three digits. The 21 is the count
  // before the concentrations.
  const std::string start = "60\t0\t0.\t0.4\t-1.5E-006\t2.5E+010\t-0.001\t0.02\t21\t0.02\t0.\t";
  EXPECT_EQ(text.substr(0, start.size()), start);
}

// The fields of a core line in the order of the .da1 and the .da2 columns
// that show them (the columns of constant 0 have none).
constexpr double CoreLine::*kDa1Fields[] = {&CoreLine::ub,   &CoreLine::fcw,     &CoreLine::ua,
                                            &CoreLine::u100, &CoreLine::ustcws,  &CoreLine::ustcw,
                                            &CoreLine::z0,   &CoreLine::rheight, &CoreLine::rlength,
                                            &CoreLine::sedm, &CoreLine::seddir};
// The tests fill and read core lines through these two lists, so a field that moves to another
// column must move here too, along with the column numbers in the memory sink test.
constexpr double CoreLine::*kDa2Fields[] = {
    &CoreLine::ab,      &CoreLine::wl,      &CoreLine::z0c,   &CoreLine::phib,
    &CoreLine::phi100,  &CoreLine::deltacw, &CoreLine::ustcs, &CoreLine::ustws,
    &CoreLine::ustcwse, &CoreLine::ustcwsb, &CoreLine::ustc,  &CoreLine::ustw,
    &CoreLine::rplcoef, &CoreLine::rhow,    &CoreLine::visc};

// A core line with a distinct value in every field: field k holds k + 0.5,
// the .da1 fields first, then those of the .da2 line.
CoreLine distinct_core(std::int32_t time, std::int32_t error) {
  CoreLine line;
  line.time = time;
  line.error = error;
  // ub gets 1.5 and seddir 11.5, then ab 12.5 and visc 26.5. Halves are exact in binary, so their
  // text is short, and two swapped columns cannot look alike.
  double next = 1.5;
  using Fields = std::span<double CoreLine::*const>;
  for (Fields fields : {Fields(kDa1Fields), Fields(kDa2Fields)}) {
    for (double CoreLine::*field : fields) {
      line.*field = next;
      next += 1;
    }
  }
  return line;
}

std::string da1(const CoreLine& line) { return row_text(line, add_da1_values, kDa1Stream); }

std::string da2(const CoreLine& line) { return row_text(line, add_da2_values, kDa2Stream); }

// A .da1 row begins with the time and the code; a .da2 row has the time alone, so its values start
// one column earlier.
TEST(CoreLines, HoldTheValuesInTheOrderOfTheirHeaders) {
  // FALL, C0A, QS, QSDIR and SED are 0.
  EXPECT_EQ(da1(distinct_core(7200, 0)),
            "7200\t0\t1.5\t2.5\t3.5\t4.5\t5.5\t6.5\t7.5\t0.\t8.5\t9.5\t0.\t0.\t0.\t10.5\t"
            "0.\t11.5\n");
  // ab, wl, the three critical velocities (0), eleven boundary-layer values,
  // six times and two profile values (0), then the water.
  EXPECT_EQ(da2(distinct_core(7200, 0)),
            "7200\t12.5\t13.5\t0.\t0.\t0.\t14.5\t15.5\t16.5\t17.5\t18.5\t19.5\t20.5\t21.5\t"
            "22.5\t23.5\t24.5\t0.\t0.\t0.\t0.\t0.\t0.\t0.\t0.\t25.5\t26.5\n");
}

// Codes below 100 blank the row, codes from 100 up are warnings. The zeros are integers without a
// point, unlike those of a cohesive error line: 16 after time and code, 26 after the time, for 18
// and 27 columns.
TEST(CoreLines, CriticalErrorShowsTheTimeAndIntegerZeros) {
  for (int code : {1, 20, 99}) {
    std::string one = "600\t" + std::to_string(code);
    for (int i = 0; i < 16; ++i) one += "\t0";
    std::string two = "600";
    for (int i = 0; i < 26; ++i) two += "\t0";
    EXPECT_EQ(da1(distinct_core(600, code)), one + "\n") << code;
    EXPECT_EQ(da2(distinct_core(600, code)), two + "\n") << code;
  }
  // A warning keeps the values.
  for (int code : {100, 107}) {
    const std::string start = "600\t" + std::to_string(code) + "\t1.5\t2.5\t";
    EXPECT_EQ(da1(distinct_core(600, code)).substr(0, start.size()), start) << code;
    // With no code column, the .da2 row of a warning equals that of a line without error.
    EXPECT_EQ(da2(distinct_core(600, code)), da2(distinct_core(600, 0))) << code;
  }
}

TEST(CoreLines, EqualFreeFormTextMadeTabSeparated) {
  CoreLine r = distinct_core(-60, 0);
  r.ub = -1.5e-7;
  r.sedm = 2.5e10;
  const CoreLine& line = r;
  FreeformWriter writer(FreeformWriter::Target::buffer, 2000);
  writer.integer(-60).integer(0);
  // The literal zeros stand where FALL, C0A, QS, QSDIR and SED are, so the list follows the header
  // column by column.
  for (double x : {r.ub, r.fcw, r.ua, r.u100, r.ustcws, r.ustcw, r.z0, 0.0, r.rheight, r.rlength,
                   0.0, 0.0, 0.0, r.sedm, 0.0, r.seddir}) {
    writer.real(x);
  }
  std::string buffer = writer.finish();
  linetab(buffer);
  EXPECT_EQ(da1(line), buffer.substr(0, lastch(buffer)) + "\n");
}

// Mode 7 adds the two core files after the three that mode 10 has as well.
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
  const testing_files::TempFolder scratch;
  const std::filesystem::path& dir = scratch.path();
  const auto read = testing_files::read_file;
  for (const char* name : {"tidal", "tidal_waves"}) {
    const std::string input = std::string(LUMORA_SOURCE_DIR) + "/examples/" + name + ".in";
    std::istringstream no_input;
    std::ostringstream console;
    const std::vector<std::string> args = {input, (dir / name).string()};
    ASSERT_EQ(lumora::Run(console, no_input).execute(args), 0) << console.str();

    MemorySink sink;
    // A second, separate run of the same input, so equal text also needs both runs to compute the
    // same doubles.
    Simulation(Parameters(), Case::from_file(input)).run(sink);
    std::string tab, da1_text, da2_text;
    for (const std::vector<double>& row : sink.rows()) {
      Conc conc;
      BedProfile bed;
      // Columns 0 to 8 end with the class count, so the 21 concentrations fill 9 to 29. Column 30
      // is the bed count, the 60 bed values fill 31 to 90, and 91 is the measured concentration.
      // The straight copy relies on bed.values lying in column order.
      std::copy(row.begin() + 9, row.begin() + 9 + kClassCount, conc.begin());
      std::copy(row.begin() + 31, row.begin() + 31 + 3 * kBedRows, bed.values.begin());
      const CohesiveLine line{static_cast<std::int32_t>(row[0]),
                              static_cast<std::int32_t>(row[1]),
                              row[2],
                              row[3],
                              row[4],
                              row[5],
                              row[6],
                              row[7],
                              conc,
                              bed,
                              row[91]};
      tab += fast_line(line);
    }
    EXPECT_EQ(tab, read(dir / (std::string(name) + ".tab"))) << name;

    // One index serves both lists, so the sink must hold a .da2 row for each .da1 row.
    for (std::size_t i = 0; i < sink.da1_rows().size(); ++i) {
      const std::vector<double>& one = sink.da1_rows()[i];
      const std::vector<double>& two = sink.da2_rows()[i];
      // Every column of a field, in order; the others read 0.
      CoreLine line;
      line.time = static_cast<std::int32_t>(one[0]);
      line.error = static_cast<std::int32_t>(one[1]);
      // The gaps are the constant columns: 9, 12, 13, 14 and 16 here, 3 to 5 and 17 to 24 in the
      // .da2 row.
      const std::size_t da1_columns[] = {2, 3, 4, 5, 6, 7, 8, 10, 11, 15, 17};
      const std::size_t da2_columns[] = {1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 25, 26};
      for (std::size_t k = 0; k < std::size(kDa1Fields); ++k) {
        line.*kDa1Fields[k] = one[da1_columns[k]];
      }
      for (std::size_t k = 0; k < std::size(kDa2Fields); ++k) {
        line.*kDa2Fields[k] = two[da2_columns[k]];
      }
      da1_text += row_text(line, add_da1_values, kDa1Stream);
      da2_text += row_text(line, add_da2_values, kDa2Stream);
    }
    if (std::string(name) == "tidal_waves") {
      const std::string da1 = read(dir / "tidal_waves.da1");
      const std::string da2 = read(dir / "tidal_waves.da2");
      // The core files open with a header line, which the sink does not hold, so the comparison
      // starts after the first line end. The .tab file has none and is compared whole.
      EXPECT_EQ(da1_text, da1.substr(da1.find('\n') + 1));
      EXPECT_EQ(da2_text, da2.substr(da2.find('\n') + 1));
      // Without this, a run that made no core rows at all would pass, as two empty texts are
      // equal.
      EXPECT_FALSE(da1_text.empty());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumora
