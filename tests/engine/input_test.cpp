#include "engine/input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cohesive/params.h"
#include "cohesive/water.h"

namespace lumora {
namespace {

// Stops at the first free position, so a code after a gap would go unseen here; the tests that
// fill the list with 99 check the remaining positions themselves.
std::vector<int> codes(const ErrList& err) {
  std::vector<int> list;
  for (int code : err) {
    if (code == 0) break;
    list.push_back(code);
  }
  return list;
}

// The codes rise in the order of the checks. Code 22 depends on obs2 too: sscmes = 0.1 passes with
// obs2 = -1 but fails with obs2 = 150, which is itself out of range and adds 23.
TEST(CheckStressLine, GivesTheCodesInOrder) {
  const struct {
    int mode;
    int dt;
    double taucws, sscmes, obs2, rot;
    std::vector<int> expected;
  } cases[] = {
      {10, 60, 0.5, 0, 0, 0, {}},
      {10, 1, 0.0, 0, 0, 0, {}},  // any dt from 1 to 60, and a zero stress
      {10, 45, 0.5, 0, 0, 0, {}},
      {10, 120, 0.5, 0, 0, 0, {}},  // a multiple of 60
      {10, 3600, 0.5, 0, 0, 0, {}},
      {10, 90, 0.5, 0, 0, 0, {20}},  // longer than a minute, not whole minutes
      {10, 61, 0.5, 0, 0, 0, {20}},
      {10, 0, 0.5, 0, 0, 0, {20}},
      {10, -60, 0.5, 0, 0, 0, {20}},
      {10, 60, -0.001, 0, 0, 0, {21}},
      {10, 90, -1.0, 0, 0, 0, {20, 21}},
      {11, 90, 0.5, 0, 0, 0, {20}},    // one sub-step in MODE 11, yet the same check
      {10, 60, 0.5, -1, 150, -1, {}},  // the flume values count in MODE 14 only
      {12, 60, 0.5, -1, 150, -1, {}},  // the measured concentration is not checked
      {14, 60, 0.5, 0.2, 100, 0, {}},
      {14, 60, 0.5, -0.1, 50, 1, {22}},
      {14, 60, 0.5, 0.1, -1, 1, {23}},
      {14, 60, 0.5, 0.1, 50, -1, {24}},
      {14, 90, 0.5, 0.1, 150, 1, {20, 22, 23}},
      {14, 0, -1, -1, -1, -1, {20, 21, 22, 23, 24}},
  };
  for (const auto& c : cases) {
    ErrList err;
    err.fill(99);  // cleared first
    check_stress_line(c.mode, {0, c.dt, c.taucws, c.sscmes, c.obs2, c.rot}, err);
    EXPECT_EQ(codes(err), c.expected) << "mode " << c.mode << " dt " << c.dt;
    // Every position after the expected codes must be 0, so none of the stale 99s may remain.
    for (std::size_t i = c.expected.size(); i < err.size(); ++i) EXPECT_EQ(err[i], 0);
  }
}

// What one data line gave: its values, the codes of its check and where it stood in the text.
struct StressValues {
  std::int32_t dt = 0;
  double taucws = 0, sscmes = 0, obs2 = 0, rot = 0;
  std::vector<int> codes;
  int line = 0;
};

// Reads every data line of text in `mode`, as a run does.
std::vector<StressValues> read_all(const std::string& text, int mode) {
  std::istringstream in(text);
  FreeformReader reader(in);
  std::vector<StressValues> lines;
  StressValues values;
  // Declared outside the loop on purpose: a value that a read leaves alone, as after a "/", must
  // still hold what the line before gave.
  StressLine line;
  while (read_stress_line(reader, mode, line)) {
    // A new list for each line, so its codes cannot come from an earlier one.
    ErrList err{};
    check_stress_line(mode, line, err);
    values.dt = line.dt;
    values.taucws = line.taucws;
    values.sscmes = line.sscmes;
    values.obs2 = line.obs2;
    values.rot = line.rot;
    values.codes = codes(err);
    values.line = reader.last_read_line();
    lines.push_back(values);
  }
  return lines;
}

// Ten lines of text yield five data lines. The heading, "120. 0.3" and "2 word" are dropped whole
// and the blank line is skipped, without shifting the line numbers of those that follow.
TEST(ReadStressLine, PassesOverLinesThatCannotBeRead) {
  const std::vector<StressValues> lines = read_all(
      "DT(s) TAUCWS(Pa)\n"  // 1: a word
      "60 0.2\n"            // 2
      "\n"
      "120. 0.3\n"            // 4: an integer with a decimal point
      "2 word\n"              // 5: the second value cannot be read
      "2 3 word\n"            // 6: two numbers are a data line, whatever follows
      "90, 0.5e-1 ignored\n"  // 7
      "60 /\n"                // 8: the stress of the line before stands
      "  30\n"                // 9: a line can continue on the next one
      "  0.25\n",
      10);
  // Fatal on a mismatch, because the indexing below would otherwise run past the end.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].dt, 60);
  EXPECT_EQ(lines[0].taucws, 0.2);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_EQ(lines[1].dt, 2);
  EXPECT_EQ(lines[1].taucws, 3.0);
  EXPECT_EQ(lines[1].line, 6);
  EXPECT_EQ(lines[2].dt, 90);
  EXPECT_EQ(lines[2].taucws, 0.05);
  // The reader accepts 90 s; it is the check that rejects it, being more than a minute and not
  // whole minutes.
  EXPECT_EQ(lines[2].codes, std::vector<int>{20});
  EXPECT_EQ(lines[2].line, 7);
  EXPECT_EQ(lines[3].dt, 60);
  EXPECT_EQ(lines[3].taucws, 0.05);
  EXPECT_EQ(lines[3].line, 8);
  EXPECT_EQ(lines[4].dt, 30);
  EXPECT_EQ(lines[4].taucws, 0.25);
  // A data line that continues counts under the line it starts on, 9 and not 10.
  EXPECT_EQ(lines[4].line, 9);
}

// What the reader notes of lines it passes over: a failing line that gave a
// value (an empty one and a repeat count too), or whose failing value begins
// like a number. Lines counted from the first data line's reader (line 1).
TEST(NoteRead, NotesLinesThatLostAValueOrBeganLikeANumber) {
  const struct {
    const char* text;
    std::vector<std::pair<int, int>> noted;  // first and last line of each note
  } cases[] = {
      {"word 60\n-x 1\n+.5 1\n60 1\n", {}},  // words and signs before no digit: comments
      {", word\n60 1\n", {{1, 1}}},             // an empty value is a value
      {"1* word\n60 1\n", {{1, 1}}},            // so is a repeat count
      {"-5x 1\n.5 1\n60 1\n", {{1, 1}, {2, 2}}},  // one note a failed read
      {"60\n\n x\n60 1\n", {{1, 3}}},              // from its first value to the failure
      {"60 x\nc\n60 y\n60 1\n", {{1, 1}, {3, 3}}},
      {"60\n\n 1\n", {{1, 3}}},                 // an empty line inside a data line
      {"60 1\n60", {{2, 2}}},                    // the file ends inside a data line
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    FreeformReader reader(in);
    StressLine line;
    NoteList notes;
    while (read_stress_line(reader, 10, line, &notes, 0)) {
    }
    std::vector<std::pair<int, int>> noted;
    for (const InputNote& n : notes.take()) noted.emplace_back(n.first_line, n.last_line);
    EXPECT_EQ(noted, c.noted) << c.text;
  }
}

TEST(ReadStressLine, ReadsTheValuesOfTheMode) {
  // One text serves three modes: MODE 10 takes the first two numbers, 12 the first three and 14
  // all five. What a mode does not take stays 0.
  const std::string text = "60 0.5 0.3 20 1.5\n";
  std::vector<StressValues> lines = read_all(text, 10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].sscmes, 0.0);
  lines = read_all(text, 12);
  EXPECT_EQ(lines[0].sscmes, 0.3);
  EXPECT_EQ(lines[0].obs2, 0.0);
  lines = read_all(text, 14);
  EXPECT_EQ(lines[0].sscmes, 0.3);
  EXPECT_EQ(lines[0].obs2, 20.0);
  EXPECT_EQ(lines[0].rot, 1.5);
  // Values that no read has set are 0.
  lines = read_all("60 /\n", 14);
  EXPECT_EQ(lines[0].taucws, 0.0);
  // A stress of 0 is valid, as are zeros for the flume values, so the defaults draw no code.
  EXPECT_TRUE(lines[0].codes.empty());
  EXPECT_TRUE(read_all("", 10).empty());
  EXPECT_TRUE(read_all("only words\n", 10).empty());
}

std::vector<HydroLine> read_all_hydro(const std::string& text) {
  std::istringstream in(text);
  FreeformReader reader(in);
  std::vector<HydroLine> lines;
  // Kept across reads for the same reason as in read_all: "60 7 9. 0.1 /" has to inherit its other
  // values.
  HydroLine line;
  while (read_hydro_line(reader, line)) lines.push_back(line);
  return lines;
}

// Four data lines come out of this text. The one split over three text lines has 2 + 15 values
// before its 18th, the 0.1, is found on the last.
TEST(ReadHydroLine, ReadsTheEighteenValuesAndFixesTheBed) {
  const std::vector<HydroLine> lines = read_all_hydro(
      "DT IOPT1 D UZ Z CDIR HT PER WDIR GD RHINP RLINP BETA RHOS SALIN TEMP TIMEDR AULVA\n"
      "150 3 8.5 0.4 0.8 45. 0.6 7. 90. 0.001 0.02 0.15 1.5 1800. 31. 12. 20. 0.25\n"
      "60. 7 8.5 0.4 0.8 45. 0.6 7. 90. 0. 0. 0. 0. 0. 31. 12. 0. 0.\n"  // dt is no integer
      "60 7 9. 0.1 /\n"
      "120 7\n"
      "  9.5 0.2 1. 10. 0.3 5. 20. 0. 0. 0. 0. 0. 30. 8. 0.\n"  // aulva missing: not yet read
      "0.1 more\n"
      "-60 7 9. 0.1 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 8. 0. 0.\n");
  // The heading and the line starting with "60." are missing from the count: both fail at a value
  // that must be an integer.
  ASSERT_EQ(lines.size(), 4u);
  const HydroLine& a = lines[0];
  EXPECT_EQ(a.dt, 150);
  EXPECT_EQ(a.d, 8.5);
  EXPECT_EQ(a.uz, 0.4);
  EXPECT_EQ(a.z, 0.8);
  EXPECT_EQ(a.cdir, 45.0);
  EXPECT_EQ(a.ht, 0.6);
  EXPECT_EQ(a.per, 7.0);
  EXPECT_EQ(a.wdir, 90.0);
  EXPECT_EQ(a.rhinp, 0.02);
  EXPECT_EQ(a.rlinp, 0.15);
  EXPECT_EQ(a.beta, 1.5);
  EXPECT_EQ(a.salin, 31.0);
  EXPECT_EQ(a.temp, 12.0);
  EXPECT_EQ(a.timedr, 20.0);
  EXPECT_EQ(a.aulva, 0.25);
  // Read, then replaced by the cohesive bed's own.
  EXPECT_EQ(a.iopt1, 7);
  EXPECT_EQ(a.gd, 5e-05);
  EXPECT_EQ(a.rhos, 2650.0);
  // A "/" keeps what the line before gave.
  const HydroLine& b = lines[1];
  EXPECT_EQ(b.dt, 60);
  EXPECT_EQ(b.d, 9.0);
  EXPECT_EQ(b.uz, 0.1);
  // The "/" came before the third real value, so z is still the 0.8 of the first line.
  EXPECT_EQ(b.z, 0.8);
  EXPECT_EQ(b.aulva, 0.25);
  EXPECT_EQ(b.gd, 5e-05);
  // Across lines, and the rest of its last line ignored.
  EXPECT_EQ(lines[2].dt, 120);
  EXPECT_EQ(lines[2].d, 9.5);
  EXPECT_EQ(lines[2].aulva, 0.1);
  // A negative duration passes the reader; accept_hydro_line is what rejects it, with code 20.
  EXPECT_EQ(lines[3].dt, -60);
  EXPECT_TRUE(read_all_hydro("").empty());
  // Four of eighteen values are not a data line, and the incomplete one is dropped without an
  // error.
  EXPECT_TRUE(read_all_hydro("60 7 10. 0.3\n").empty());  // the end of the file comes first
}

// A valid line in 10 m of water, on a valid bed.
struct HydroCase {
  // Sets only what a valid line needs; the other values keep the defaults of HydroLine. The bed
  // has two rows with rising depth and positive stress and density.
  HydroCase() {
    line.dt = 60;
    line.iopt1 = 7;
    line.d = 10;
    line.uz = 0.3;
    line.z = 1;
    line.salin = 30;
    line.temp = 10;
    line.gd = 5e-05;
    line.rhos = 2650;
    bedcha.z(2) = 0.01;
    bedcha.tau(1) = 0.1;
    bedcha.tau(2) = 0.2;
    bedcha.rho(1) = 150;
    bedcha.rho(2) = 200;
  }
  HydroLine line;
  Bed bedcha;
  Conc conc{};
};

// The duration is judged last: uz = -0.3 with dt = 0 gives {2, 20}. Here 150 s is accepted, while
// in a stress line a duration above a minute must be whole minutes.
TEST(AcceptHydroLine, RejectsADurationOfNoTimeAfterTheRangeChecks) {
  const struct {
    int dt;
    double uz;
    std::vector<int> expected;
  } cases[] = {
      {60, 0.3, {}},      {1, 0.3, {}},   {150, 0.3, {}},  // odd seconds are accepted
      {3600, 0.3, {}},    {0, 0.3, {20}}, {-60, 0.3, {20}},
      {0, -0.3, {2, 20}},  // 20 comes after the checks of the values
  };
  for (const auto& c : cases) {
    HydroCase h;
    h.line.dt = c.dt;
    h.line.uz = c.uz;
    ErrList err;
    err.fill(99);
    double rhow = 0, visc = 0;
    accept_hydro_line(h.line, h.bedcha, h.conc, err, rhow, visc);
    EXPECT_EQ(codes(err), c.expected) << "dt " << c.dt << " uz " << c.uz;
    for (std::size_t i = c.expected.size(); i < err.size(); ++i) EXPECT_EQ(err[i], 0);
  }
}

TEST(AcceptHydroLine, TakesTheWaterOfAValidLineOnly) {
  HydroCase h;
  h.line.salin = 31;
  h.line.temp = 12;
  ErrList err;
  double rhow = 0, visc = 0;
  accept_hydro_line(h.line, h.bedcha, h.conc, err, rhow, visc);
  double expected_rhow = 0, expected_visc = 0;
  // Temperature comes before salinity in this call. The same function with the same arguments
  // allows exact comparison below.
  densvisc(12, 31, expected_rhow, expected_visc);
  EXPECT_EQ(rhow, expected_rhow);
  EXPECT_EQ(visc, expected_visc);

  // A rejected line leaves the water of the last valid one, whatever its own.
  HydroCase bad;
  // Water clearly different from the first line's, so taking it by mistake would show.
  bad.line.salin = 20;
  bad.line.temp = 25;
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and could not share one braced list.
  for (auto spoil : {+[](HydroLine& l) { l.uz = -1; }, +[](HydroLine& l) { l.dt = 0; },
                     +[](HydroLine& l) { l.salin = 43; }}) {
    HydroLine line = bad.line;
    spoil(line);
    // rhow and visc are not reset between calls: they still hold the first line's water, and each
    // rejected line must leave it there.
    accept_hydro_line(line, bad.bedcha, bad.conc, err, rhow, visc);
    // Makes sure the line really was rejected, since otherwise the two checks below would prove
    // nothing.
    EXPECT_NE(err[0], 0);
    EXPECT_EQ(rhow, expected_rhow);
    EXPECT_EQ(visc, expected_visc);
  }
}

struct Outcome {
  int status = -1;  // -1: no stop
  std::string console;
  FirstLine first;
  BedProfile bed;  // the one the run starts from
};

Outcome first_lines(const std::string& text) {
  Outcome outcome;
  try {
    CaseReader reader(std::make_unique<std::istringstream>(text));
    outcome.first = reader.first();
    outcome.bed = reader.start().initial_bed();
  } catch (const Error& error) {
    outcome.status = 1;
    outcome.console = error.console();
  }
  return outcome;
}

// A first data line: mode, d, salin, temp, 21 classes, then the bed.
std::string first_line(const std::string& head, const std::string& bed) {
  // Puts 21 empty classes between head and bed, so that a case spells out only the values it is
  // about.
  std::string line = head;
  for (int i = 0; i < 21; ++i) line += " 0.";
  return line + " " + bed + "\n";
}

// The row count, then all depths, all stresses and all densities: row 2 is depth 0.1, stress 0.3,
// density 200.
const std::string kBed = "2 0. 0.1 0.2 0.3 100. 200.";

TEST(ReadFirstLines, ReadsTheTitleAndTheInitialState) {
  const Outcome outcome = first_lines(
      "A title line that is longer than eighty characters, of which only eighty are kept in it\n"
      "a comment line\n" +
      first_line("12 2.5 30 12", "3 0 0.01 0.05 0.1 0.2 0.4 180 200 250") + "60 0.1\n");
  EXPECT_EQ(outcome.status, -1) << outcome.console;
  EXPECT_EQ(outcome.console, "");
  EXPECT_EQ(outcome.first.comment,
            "A title line that is longer than eighty characters, of which only eighty are kep");
  EXPECT_EQ(outcome.first.mode, 12);
  EXPECT_EQ(outcome.first.d, 2.5);
  EXPECT_EQ(outcome.first.salin, 30.0);
  EXPECT_EQ(outcome.first.temp, 12.0);
  EXPECT_EQ(outcome.first.nbed, 3);
  const BedProfile& bed = outcome.bed;
  EXPECT_EQ(bed.z(3), 0.05);
  EXPECT_EQ(bed.tau(1), 0.1);
  EXPECT_EQ(bed.rho(3), 250.0);
  EXPECT_EQ(bed.z(4), 0.0);
}

// The cases also fix which message wins: with depth 0 and salinity -0.1 both wrong, the depth is
// reported. A one-row bed with neither stress nor density is "not defined", while a bed of no rows
// or with equal or negative depths is "incorrect" and has its rows listed.
TEST(ReadFirstLines, StopsOnAnUnusableFirstLine) {
  const std::string title = "title\n";
  const struct {
    std::string text;
    std::string console;
  } cases[] = {
      {"", " The input file has no complete first data line.\n"},
      {"title only\n", " The input file has no complete first data line.\n"},
      {title + "10 2.5 30 12 0. 0.\n", " The input file has no complete first data line.\n"},
      {title + first_line("10 2.5 30 12", "21 60*0.5"), " NBED must not be larger than  20.\n"},
      {title + first_line("12 0 30 12", kBed), " D must be greather than 0.\n"},
      {title + first_line("10 2.5 30 12", "1 0 0 0"), " BEDCHA is not defined !\n"},
      {title + first_line("10 2.5 30 12", "0"), "\n\nBEDCHA is incorrect !\n\n\n NBED =  0\n"},
      {title + first_line("13 2.5 30 12", kBed),
       " MODE 13 is not supported: use 10, 11, 12, 14 or a value below 10.\n"},
      {title + first_line("15 2.5 30 12", kBed),
       " MODE 15 is not supported: use 10, 11, 12, 14 or a value below 10.\n"},
      {title + first_line("99 2.5 30 12", kBed),
       " MODE 99 is not supported: use 10, 11, 12, 14 or a value below 10.\n"},
      {title + first_line("10 2.5 -0.1 12", kBed), " SALIN must not be negative.\n"},
      {title + first_line("11 0 -0.1 12", kBed), " D must be greather than 0.\n"},
      // Two used rows at the same depth: a layer of zero thickness.
      {title + first_line("10 2.5 30 12", "3 0 0.1 0.1 0.1 0.2 0.3 100 200 300"),
       "\n\nBEDCHA is incorrect !\n\n\n NBED =  3\n"
       "  1      0.00000000      0.10000000    100.00000000\n"
       "  2      0.10000000      0.20000000    200.00000000\n"
       "  3      0.10000000      0.30000000    300.00000000\n"},
      {title + first_line("10 2.5 30 12", "2 0 -0.1 0.1 0.2 100 200"),
       "\n\nBEDCHA is incorrect !\n\n\n NBED =  2\n"
       "  1      0.00000000      0.10000000    100.00000000\n"
       "  2     -0.10000000      0.20000000    200.00000000\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = first_lines(c.text);
    EXPECT_EQ(outcome.status, 1) << c.text;
    // Compared character for character, blanks and blank lines included, so a change to the layout
    // of a message must be made here as well.
    EXPECT_EQ(outcome.console, c.console) << c.text;
  }
}

TEST(ReadFirstLines, AcceptsTheLimits) {
  std::string conc_line = "10 2.5 0 12";
  for (int i = 0; i < 21; ++i) conc_line += i < 2 ? " 50." : " 0.";  // a total of exactly 100
  const struct {
    std::string text;
  } cases[] = {
      {"t\n" + conc_line + " " + kBed + "\n"},
      {"t\n" + first_line("7 0 -1 12", kBed)},           // hydrodynamic: depth and salinity unused
      {"t\n" + first_line("14 2.5 0 12", "1 0 0.2 0")},  // built from the surface stress
      {"t\n" + first_line("10 2.5 0 12", "1 0 0 500")},  // built from the surface density
      {"t\nwords\n\n" + first_line("10 2.5 0 12", "2 0 0.1 0.1 0.1 100 100")},
  };
  // No case may stop the run; the message is printed if one does.
  for (const auto& c : cases) {
    const Outcome outcome = first_lines(c.text);
    EXPECT_EQ(outcome.status, -1) << c.text << outcome.console;
  }
  // A single row with a stress but no density is not used as it stands: a whole bed is built from
  // it.
  const Outcome built = first_lines("t\n" + first_line("14 2.5 0 12", "1 0 0.2 0"));
  // A tolerance is needed because the surface stress is worked out again from the built bed rather
  // than copied.
  EXPECT_NEAR(built.bed.tau(1), 0.2, 1e-12);
  EXPECT_EQ(built.bed.z(5), 0.05);
  // Row 5 at 0.05 is the last one used; the 0 here ends the built bed.
  EXPECT_EQ(built.bed.z(6), 0.0);
}

// Starts from depths 0, 0.1, 0.2, then moves row 3 onto row 2, which leaves a layer of thickness
// 0.
TEST(HasEmptyLayer, FindsTwoUsedRowsAtTheSameDepth) {
  Bed bed;
  bed.z(2) = 0.1;
  bed.z(3) = 0.2;
  EXPECT_FALSE(has_empty_layer(bed));
  bed.z(3) = 0.1;
  EXPECT_TRUE(has_empty_layer(bed));
  bed.z(3) = 0;  // the end of the used rows
  bed.z(4) = 0;
  // Rows 3 and 4 now share depth 0, but they lie past the last used row, so their being equal must
  // not count as an empty layer.
  EXPECT_FALSE(has_empty_layer(bed));
}

}  // namespace
}  // namespace lumora
