/*
 * Checks the text that goes into the result files: table lines, column header, title, error-code
 * lines and file names. Table lines are formatted twice, by format_cohesive_line and by a slow
 * reference built on the free-form writer, and must agree byte for byte over random values. Fixed
 * examples then pin the notation and the column count, which header and lines must share for the
 * columns to match.
 */
#include "lumora/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "text/freeform_write.h"
#include "text/lines.h"

namespace lumora {
namespace {

// The line as free-form text written into a 2000-character buffer, made
// tab-separated by linetab and cut at lastch: the slow way every table line
// is defined.
std::string reference_line(const CohesiveLine& line) {
  FreeformWriter writer(FreeformWriter::Target::buffer, 2000);
  // Both branches give 92 values. Normal: 2 integers, 6 reals, the count nbconc, 21
  // concentrations, maxbed, 3 x 20 bed values and the last real. Error: 2 + 90.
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
    // The time is replaced by a real zero, so the column reads "0." and not "0", whatever
    // line.time holds.
    writer.real(0.0).integer(line.error);
    for (int i = 0; i < 90; ++i) writer.real(0.0);
  }
  std::string buffer = writer.finish();
  linetab(buffer);
  return buffer.substr(0, lastch(buffer)) + "\n";
}

std::string fast_line(const CohesiveLine& line) {
  std::array<char, kCohesiveLineCapacity> buffer;
  return std::string(format_cohesive_line(line, buffer));
}

TEST(CohesiveLine, EqualsFreeFormTextMadeTabSeparated) {
  // The fixed seed repeats the same sequence on each run, so a failing n can be reproduced.
  std::mt19937_64 random(20260101);
  std::uniform_real_distribution<double> exponent(-14.0, 5.0);
  std::uniform_int_distribution<int> kind(0, 9);
  auto value = [&]() -> double {
    // Kinds 0 to 3 take a tenth of the draws each; the other six in ten are signed values between
    // 1e-14 and 1e5 in size.
    switch (kind(random)) {
      case 0:
        return 0.0;
      case 1:
        return -0.0;
      case 2: {  // any bit pattern, non-finite ones included
        const std::uint64_t bits = random();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
      }
      case 3:
        // Whole numbers up to 100000; exponents below about -0.3 round to 0.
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
    // Braced initializers are evaluated left to right, which keeps the order of the random draws
    // fixed. Each tenth line draws a code from 0 to 199, and a 0 there gives a normal line.
    CohesiveLine line{static_cast<std::int32_t>(random()),
                      n % 10 == 0 ? static_cast<std::int32_t>(random() % 200) : 0,
                      value(), value(), value(), value(), value(), value(),
                      &conc, &bed, value()};
    // ASSERT stops at the first mismatch instead of reporting up to 20000 of them.
    ASSERT_EQ(fast_line(line), reference_line(line)) << n;
  }
}

TEST(CohesiveLine, ErrorLineShowsTimeZeroTheCodeAndZeros) {
  Conc conc{};
  conc[3] = 0.5;
  Bed bed;
  bed.z(2) = 0.1;
  // Time, concentration and bed values are nonzero on purpose: none of them may show in the error
  // line.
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
  // 92 columns have 91 tabs between them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), kCohesiveLineValues - 1);
  // Shows both notations: -0.001 stays plain, while -1.5e-6 and 2.5e10 get an exponent of three
  // digits. The 21 is the concentration count, followed by conc[0].
  const std::string start = "60\t0\t0.\t0.4\t-1.5E-006\t2.5E+010\t-0.001\t0.02\t21\t0.02\t0.\t";
  EXPECT_EQ(text.substr(0, start.size()), start);
}

TEST(DatHeader, Names92Columns) {
  const std::string header = dat_header();
  EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), kCohesiveLineValues - 1);
  const std::string start = "time\tError\tTau0eff\tTauCWS\tz\tdz\tedrate\ttconc\tnbconc\tc1\tc2\t";
  EXPECT_EQ(header.substr(0, start.size()), start);
  EXPECT_NE(header.find("\tc9\tc10\t"), std::string::npos);
  EXPECT_NE(header.find("\tc21\tmaxbed\tz1\t"), std::string::npos);
  EXPECT_NE(header.find("\tz20\tTe1\t"), std::string::npos);
  EXPECT_NE(header.find("\tTe20\tr1\t"), std::string::npos);
  // The last 16 characters: 5 for the r20 column with its two tabs and 11 for the final name.
  EXPECT_EQ(header.substr(header.size() - 16), "\tr20\tSSCmeasured");
}

TEST(CodeLine, ListsEveryCodeOfTheLine) {
  ErrList err{};
  err[0] = 20;
  err[1] = 22;
  err[2] = 23;
  EXPECT_EQ(code_line(14, err), "Input line 14: error/warning codes 20 22 23");
  // A full list has no zero entry to end it, so the listing must stop at kErrCount; repeated codes
  // are all printed.
  err.fill(17);
  std::string all = "Input line 3: error/warning codes";
  for (int i = 0; i < kErrCount; ++i) all += " 17";
  EXPECT_EQ(code_line(3, err), all);
}

TEST(DatTitle, AnnouncesTheFlumeCorrectionInMode14) {
  std::string line1 = "Flume\t\trun 3";
  line1.resize(80, ' ');
  // Mode 10 drops the padding but keeps the tabs; mode 14 turns each tab into one blank.
  EXPECT_EQ(dat_title(line1, 10), "Flume\t\trun 3");
  EXPECT_EQ(dat_title(line1, 14), "Flume  run 3 (corrected for diffusion from Gyroflume)");

  // Trailing tabs become blanks before the note is appended after the text.
  std::string tabbed = "Flume\t";
  tabbed.resize(80, ' ');
  EXPECT_EQ(dat_title(tabbed, 14), "Flume (corrected for diffusion from Gyroflume)");

  const std::string blank(80, ' ');
  // An all-blank title keeps one blank, so in mode 14 two blanks stand before the note.
  EXPECT_EQ(dat_title(blank, 10), " ");
  EXPECT_EQ(dat_title(blank, 14), "  (corrected for diffusion from Gyroflume)");

  // The title is cut to 80 characters.
  const std::string long_title(70, 'x');
  std::string padded = long_title;
  padded.resize(80, ' ');
  // 70 characters of title leave room for 10 of the note.
  EXPECT_EQ(dat_title(padded, 14), long_title + " (correcte");
}

TEST(OutputFileNames, AreInTheOrderOfCreation) {
  EXPECT_EQ(output_file_names("run", 10), (std::vector<std::string>{"run.tab", "run.dat", "run.txt"}));
  // Mode 7 adds the .da1 and .da2 files after the three common ones.
  EXPECT_EQ(output_file_names("a/b", 7),
            (std::vector<std::string>{"a/b.tab", "a/b.dat", "a/b.txt", "a/b.da1", "a/b.da2"}));
}

}  // namespace
}  // namespace lumora
