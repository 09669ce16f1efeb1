#include "bmi/lumora_bmi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "lumora/columns.h"
#include "lumora/lumora.h"
#include "scratch_files.h"

namespace lumora {
namespace {

const std::string kExamples = std::string(LUMORA_SOURCE_DIR) + "/examples/";

// A configuration file and an input file in a fresh folder of their own.
class BmiTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    return testing_files::write_file(folder_ / name, text);
  }
  std::string config_for(const std::string& input, const std::string& extra = "") {
    return write("run.toml", "input = \"" + input + "\"\n" + extra);
  }

  testing_files::TempFolder scratch_;
  std::filesystem::path folder_ = scratch_.path();
};

// Builds the head of an input file: a title, then one line with the mode, three numbers, 21 values
// of which just the fifth is nonzero (0.05), and a 3 followed by nine numbers. Callers append the
// data lines, each a duration in seconds and a stress.
std::string first_line(int mode) {
  std::string line = "A coupled case\n" + std::to_string(mode) + " 2.0 30. 10.";
  for (int i = 1; i <= 21; ++i) line += i == 5 ? " 0.05" : " 0.";
  return line + " 3 0. 0.01 0.05 0.1 0.2 0.4 150. 200. 300.\n";
}

// Suits variables that hold a single double. GetValue writes through a bare pointer, so an array
// would overrun value, and the integer error code needs a variable of its own type.
double scalar(LumoraBmi& bmi, const std::string& name) {
  double value = 0;
  bmi.GetValue(name, &value);
  return value;
}

// Every update is one sub-step: its values are those of the program's line,
// and an error line shows the state the line leaves.
TEST_F(BmiTest, EachUpdateIsOneSubStepOfTheRun) {
  for (const char* name : {"tidal.in", "tidal_waves.in"}) {
    const Case input = Case::from_file(kExamples + name);
    MemorySink whole;
    // The reference run uses default Parameters, which matches the configuration below because
    // that one sets no parameters.
    Simulation(Parameters(), input).run(whole);

    LumoraBmi bmi;
    bmi.Initialize(config_for(kExamples + name));
    EXPECT_EQ(bmi.GetCurrentTime(), 0.0);
    EXPECT_EQ(bmi.GetEndTime(), whole.rows().back()[0]);
    const auto tab = table_columns();
    std::vector<double> conc(21), bed(20);
    std::size_t row = 0;
    for (;;) {
      // Row 0 is the state before any update. The columns used are 0 for time, 3 for stress, 4 for
      // elevation, 7 for total concentration, 9 to 29 for the 21 classes and 71 to 90 for the 20
      // bed densities.
      const std::vector<double>& line = whole.rows()[row];
      EXPECT_EQ(bmi.GetCurrentTime(), line[0]) << name << row;
      EXPECT_EQ(scalar(bmi, "sea_water_sediment~suspended__mass_concentration"), line[7]);
      EXPECT_EQ(scalar(bmi, "sea_bottom_surface__elevation"), line[4]);
      EXPECT_EQ(scalar(bmi, "sea_bottom_water__magnitude_of_shear_stress"), line[3]);
      bmi.GetValue("sea_water_sediment~suspended~settling_class__mass_concentration", conc.data());
      EXPECT_EQ(0, std::memcmp(conc.data(), &line[9], 21 * sizeof(double)));
      bmi.GetValue("sea_bottom_sediment_layer__dry_bulk_density", bed.data());
      EXPECT_EQ(0, std::memcmp(bed.data(), &line[71], 20 * sizeof(double)));
      // The da1 rows have no entry for the starting state, so the row written by update n sits at
      // index n - 1.
      if (input.hydrodynamic() && row > 0) {
        EXPECT_EQ(scalar(bmi, "sea_bottom_water__shear_velocity"), whole.da1_rows()[row - 1][6]);
      }
      // Leaving here, after the comparisons, means the final row is checked too and no update is
      // tried past the end.
      if (bmi.finished()) break;
      // Read before Update, because it is the length of the coming step; once the run has finished
      // it is 0.
      const double step = bmi.GetTimeStep();
      bmi.Update();
      ++row;
      EXPECT_EQ(bmi.GetCurrentTime() - whole.rows()[row - 1][0], step);
    }
    EXPECT_EQ(row + 1, whole.rows().size()) << name;
    EXPECT_EQ(tab[7].name, "tconc");
    EXPECT_THROW(bmi.Update(), Error);
    EXPECT_EQ(bmi.GetTimeStep(), 0.0);
  }
}

TEST_F(BmiTest, AnErrorLineShowsTheStateItLeaves) {
  LumoraBmi bmi;
  bmi.Initialize(config_for(write("e.in", first_line(10) + "120 0.3\n90 0.5\n60 0.6\n")));
  bmi.UpdateUntil(60);
  bmi.Update();
  EXPECT_EQ(bmi.GetCurrentTime(), 120.0);
  const double z = scalar(bmi, "sea_bottom_surface__elevation");
  EXPECT_NE(z, 0.0);
  bmi.Update();  // the rejected line: no time, no change
  std::int32_t code = 0;
  bmi.GetValue("model_data_line__error_code", &code);
  EXPECT_EQ(code, 20);
  EXPECT_EQ(bmi.GetCurrentTime(), 120.0);
  EXPECT_EQ(scalar(bmi, "sea_bottom_surface__elevation"), z);
  EXPECT_EQ(scalar(bmi, "sea_bottom_surface__lowering_in_time_step"), 0.0);
  EXPECT_EQ(bmi.GetEndTime(), 180.0);
  bmi.Update();
  bmi.GetValue("model_data_line__error_code", &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(bmi.finished());
}

// Stresses set before each update equal an input file of those stresses.
TEST_F(BmiTest, StressesSetPerUpdateEqualLinesOfThem) {
  const std::vector<double> stresses = {0.05, 0.3, 0.6, 0.0, 1.2, 0.8, 0.4};
  std::string minutes = first_line(10);
  for (double tau : stresses) minutes += "60 " + std::to_string(tau) + "\n";
  MemorySink expected;
  Simulation(Parameters(), Case::from_text(minutes)).run(expected);

  LumoraBmi bmi;
  // The two lines last 240 + 180 = 420 s, which is seven updates of 60 s, one for each stress.
  // Their own stress of 0.1 is replaced before every update, so a value of 0.1 leaking through
  // would show as a difference.
  bmi.Initialize(config_for(write("c.in", first_line(10) + "240 0.1\n180 0.1\n")));
  const std::string tau = "sea_bottom_water__magnitude_of_shear_stress";
  ASSERT_EQ(bmi.GetInputVarNames(), std::vector<std::string>{tau});
  for (std::size_t k = 0; k < stresses.size(); ++k) {
    double value = stresses[k];
    bmi.SetValue(tau, &value);
    bmi.Update();
    EXPECT_EQ(scalar(bmi, tau), stresses[k]);
    // Update k leaves the state of row k + 1, as row 0 is the start.
    EXPECT_EQ(scalar(bmi, "sea_water_sediment~suspended__mass_concentration"),
              expected.rows()[k + 1][7]);
    EXPECT_EQ(scalar(bmi, "sea_bottom_surface__elevation"), expected.rows()[k + 1][4]);
  }
  EXPECT_TRUE(bmi.finished());
}

TEST_F(BmiTest, ForcingThatALineWouldRejectAdvancesNothing) {
  LumoraBmi bmi;
  bmi.Initialize(config_for(kExamples + "tidal_waves.in"));
  bmi.Update();
  const double time = bmi.GetCurrentTime();
  double depth = -1;
  bmi.SetValue("sea_water__depth", &depth);
  // SetValue accepts the depth of -1; the rejection comes from Update, which must leave the time
  // alone so that a corrected value can be set and the same step tried again.
  EXPECT_THROW(bmi.Update(), Error);
  EXPECT_EQ(bmi.GetCurrentTime(), time);
  depth = 3.0;
  bmi.SetValue("sea_water__depth", &depth);
  bmi.Update();
  EXPECT_EQ(scalar(bmi, "sea_water__depth"), 3.0);

  LumoraBmi stress;
  stress.Initialize(config_for(kExamples + "tidal.in"));
  double tau = -0.1;
  stress.SetValue("sea_bottom_water__magnitude_of_shear_stress", &tau);
  EXPECT_THROW(stress.Update(), Error);
  EXPECT_EQ(stress.GetCurrentTime(), 0.0);
}

// The values of GetValuePtr live in a block the owner keeps: after Finalize
// and after a new Initialize the old pointer still reads the last values
// (under AddressSanitizer a freed block would stop the test).
TEST_F(BmiTest, AViewOutlivesTheModel) {
  const std::string tconc = "sea_water_sediment~suspended__mass_concentration";
  for (const bool again : {false, true}) {
    LumoraBmi bmi;
    bmi.Initialize(config_for(kExamples + "tidal.in"));
    std::shared_ptr<void> owner = bmi.GetValueOwner(tconc);
    const double* view = static_cast<const double*>(bmi.GetValuePtr(tconc));
    EXPECT_EQ(owner.get(), view);
    bmi.UpdateUntil(3600);
    const double last = scalar(bmi, tconc);
    if (again) {
      bmi.Initialize(config_for(kExamples + "tidal_waves.in"));
      bmi.Update();  // the new model's values are elsewhere
    } else {
      bmi.Finalize();
    }
    EXPECT_EQ(*view, last);
  }
}

// An update whose results are not all finite numbers (a wave period of
// 1e300 s) raises and leaves the model as it was; the run goes on from there
// exactly as if the update had never been tried.
TEST_F(BmiTest, AnUpdateWithResultsNotFiniteIsUndone) {
  LumoraBmi tried, untried;
  for (LumoraBmi* bmi : {&tried, &untried}) {
    bmi->Initialize(config_for(kExamples + "tidal_waves.in"));
    bmi->Update();
  }
  const std::string period = "sea_surface_water_wave__period";
  double huge = 1e300;
  tried.SetValue(period, &huge);
  try {
    tried.Update();
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("a result is not a finite number"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(tried.GetCurrentTime(), untried.GetCurrentTime());
  double usual = 0;
  untried.GetValue(period, &usual);
  tried.SetValue(period, &usual);
  untried.SetValue(period, &usual);
  for (int k = 0; k < 5; ++k) {
    tried.Update();
    untried.Update();
  }
  for (const std::string& name : untried.GetOutputVarNames()) {
    std::vector<char> a(untried.GetVarNbytes(name)), b(a.size());
    tried.GetValue(name, a.data());
    untried.GetValue(name, b.data());
    EXPECT_EQ(a, b) << name;
  }
}

// A configuration that fails leaves the model that was there running.
TEST_F(BmiTest, AFailedInitializeKeepsTheModel) {
  LumoraBmi bmi;
  EXPECT_THROW(bmi.UpdateUntil(60), Error);  // not initialized
  bmi.Initialize(config_for(kExamples + "tidal.in"));
  bmi.UpdateUntil(600);
  const double time = bmi.GetCurrentTime();
  for (const std::string& bad :
       {config_for(kExamples + "none.in"), config_for(kExamples + "tidal.in", "[params]\nE0 = -1\n"),
        folder_.string()}) {
    EXPECT_THROW(bmi.Initialize(bad), Error) << bad;
    EXPECT_EQ(bmi.GetCurrentTime(), time);
  }
  bmi.Update();
  EXPECT_GT(bmi.GetCurrentTime(), time);
}

// UpdateUntil ends exactly at its time: whole sub-steps up to it, the 0-s
// sub-step of a rejected line at it, and a sub-step that would pass it cut
// there (the rest is the next one). Times it does not take throw.
TEST_F(BmiTest, UpdateUntilEndsExactlyAtItsTime) {
  const std::string input = write("e.in", first_line(10) + "120 0.3\n90 0.5\n60 0.6\n");
  const struct {
    double until, time, next_step;
    std::int32_t code;
  } cases[] = {
      {60, 60, 60, 0},   // a whole sub-step
      {90, 90, 30, 0},   // cut: the rest is 30 s
      {120, 120, 60, 20},  // the rejected line's 0-s sub-step at 120 s is run
      {180, 180, 0, 0},  // the end
  };
  for (const auto& c : cases) {
    LumoraBmi bmi;
    bmi.Initialize(config_for(input));
    EXPECT_EQ(bmi.GetEndTime(), 180.0);
    bmi.UpdateUntil(c.until);
    EXPECT_EQ(bmi.GetCurrentTime(), c.time) << c.until;
    EXPECT_EQ(bmi.GetTimeStep(), c.next_step) << c.until;
    std::int32_t code = -1;
    bmi.GetValue("model_data_line__error_code", &code);
    EXPECT_EQ(code, c.code) << c.until;
    bmi.UpdateUntil(c.until);  // the current time: nothing
    EXPECT_EQ(bmi.GetCurrentTime(), c.time);
    for (const double refused : {c.until - 1, c.until + 0.5, 181.0}) {
      EXPECT_THROW(bmi.UpdateUntil(refused), Error) << refused;
    }
    if (c.until < 180) {
      bmi.UpdateUntil(180);
      EXPECT_TRUE(bmi.finished());
    }
  }
}

// Stepping to the times of the file's lines splits nothing: the values are
// the file run's, bit for bit.
TEST_F(BmiTest, UpdateUntilTheLinesEndsGivesTheFileRun) {
  const Case input = Case::from_file(kExamples + "tidal_waves.in");
  MemorySink whole;
  Simulation(Parameters(), input).run(whole);
  LumoraBmi bmi;
  bmi.Initialize(config_for(kExamples + "tidal_waves.in"));
  for (double t = 900; t <= bmi.GetEndTime(); t += 900) bmi.UpdateUntil(t);
  EXPECT_TRUE(bmi.finished());
  EXPECT_EQ(scalar(bmi, "sea_water_sediment~suspended__mass_concentration"),
            whole.rows().back()[7]);
  EXPECT_EQ(scalar(bmi, "sea_bottom_surface__elevation"), whole.rows().back()[4]);
}

// A hydrodynamic line that its checks reject takes no time: the end time
// leaves it out, so that stepping to the end time ends there.
TEST_F(BmiTest, TheEndTimeLeavesOutARejectedLine) {
  std::string text = first_line(7);
  const std::string line = " 7 2.0 0.3 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. ";
  text += "120" + line + "30. 10. 0. 0.\n";
  text += "600" + line + "50. 10. 0. 0.\n";  // salinity 50: rejected (code 12)
  text += "120" + line + "30. 10. 0. 0.\n";
  LumoraBmi bmi;
  bmi.Initialize(config_for(write("r.in", text)));
  EXPECT_EQ(bmi.GetEndTime(), 240.0);
  int updates = 0;
  while (bmi.GetCurrentTime() < bmi.GetEndTime()) {
    bmi.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 5);  // 2 + the rejected line's 0-s sub-step + 2
  EXPECT_TRUE(bmi.finished());
}

TEST_F(BmiTest, NamesGridsAndErrors) {
  LumoraBmi bmi;
  EXPECT_THROW(bmi.GetCurrentTime(), Error);  // not initialized
  EXPECT_THROW(bmi.Initialize(config_for(kExamples + "none.in")), Error);
  bmi.Initialize(config_for(kExamples + "tidal.in", "[params]\nE0 = 3e-5\n"));
  EXPECT_EQ(bmi.GetComponentName(), "Lumora");
  EXPECT_EQ(bmi.GetOutputItemCount(), 12);
  for (const std::string& name : bmi.GetOutputVarNames()) {
    const int grid = bmi.GetVarGrid(name);
    EXPECT_EQ(bmi.GetVarNbytes(name), bmi.GetVarItemsize(name) * bmi.GetGridSize(grid)) << name;
    EXPECT_EQ(bmi.GetVarLocation(name), grid == 0 ? "none" : "node");
  }
  EXPECT_EQ(bmi.GetVarType("model_data_line__error_code"), "int");
  EXPECT_EQ(bmi.GetVarUnits("sea_water_sediment~suspended__mass_concentration"), "kg m-3");
  EXPECT_EQ(bmi.GetGridSize(1), 21);
  EXPECT_EQ(bmi.GetGridSize(2), 20);
  EXPECT_EQ(bmi.GetGridRank(0), 0);
  EXPECT_EQ(bmi.GetGridType(2), "vector");
  int shape = 0;
  bmi.GetGridShape(1, &shape);
  EXPECT_EQ(shape, 21);
  EXPECT_THROW(bmi.GetGridRank(3), Error);
  EXPECT_THROW(bmi.GetGridY(1, nullptr), Error);  // the classes have x only
  EXPECT_THROW(bmi.GetGridX(0, nullptr), Error);  // a scalar has no coordinates
  EXPECT_THROW(bmi.GetVarGrid("sea_water__depth"), Error);  // a hydrodynamic input
  double value = 0;
  EXPECT_THROW(bmi.SetValue("sea_bottom_surface__elevation", &value), Error);
  int index = 21;
  EXPECT_THROW(
      bmi.GetValueAtIndices("sea_water_sediment~suspended~settling_class__mass_concentration",
                            &value, &index, 1),
      Error);
  index = 4;
  bmi.GetValueAtIndices("sea_water_sediment~suspended~settling_class__mass_concentration", &value,
                        &index, 1);
  EXPECT_EQ(value, 0.02);  // c5 of tidal.in
  std::vector<double> ws(21), depths(20);
  bmi.GetGridX(1, ws.data());
  EXPECT_EQ(ws[0], 1e-5);  // m/s, the slowest class
  bmi.UpdateUntil(3600);
  bmi.GetGridZ(2, depths.data());
  std::vector<double> shown(20);
  bmi.GetValue("sea_bottom_sediment_layer__depth_below_surface", shown.data());
  EXPECT_EQ(depths, shown);
  EXPECT_THROW(bmi.Initialize(config_for(kExamples + "tidal.in", "[params]\nE9 = 1\n")), Error);
}

}  // namespace
}  // namespace lumora
