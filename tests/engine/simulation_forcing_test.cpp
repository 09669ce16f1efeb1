// A caller that replaces the forcing of each sub-step (a coupled model)
// gets what a case whose data lines hold that forcing gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lumora/lumora.h"
#include "same_bits.h"

namespace lumora {
namespace {

std::string first_line(int mode) {
  std::string line = "Forcing set sub-step by sub-step\n" + std::to_string(mode) + " 2.0 30. 10.";
  for (int i = 1; i <= 21; ++i) line += i == 5 ? " 0.05" : " 0.";
  return line + " 3 0. 0.01 0.05 0.1 0.2 0.4 150. 200. 300.\n";
}

MemorySink run(const Case& input) {
  MemorySink sink;
  Simulation(Parameters(), input).run(sink);
  return sink;
}

// Two lines of five sub-steps each, every sub-step under its own stress,
// equal ten one-minute lines of those stresses (the time and the lines too).
TEST(SimulationForcing, StressesSetPerSubStepEqualLinesOfThem) {
  const std::vector<double> stresses = {0.05, 0.3, 0.6, 0.0, 1.2, 0.8, 0.4, 0.2, 0.1, 0.9};
  std::string minutes = first_line(10);
  for (double tau : stresses) minutes += "60 " + std::to_string(tau) + "\n";
  const Case coupled_case = Case::from_text(first_line(10) + "300 0.1\n300 0.1\n");

  MemorySink coupled;
  Simulation simulation(Parameters(), coupled_case);
  std::size_t k = 0;
  for (const StressLine& line : coupled_case.stress_lines()) {
    ASSERT_EQ(simulation.begin_line(line, coupled), 5);
    for (int step = 0; step < 5; ++step, ++k) {
      StressLine forcing = line;
      forcing.taucws = stresses[k];
      forcing.dt = 7;  // kept from the line
      simulation.replace_forcing(forcing);
      ASSERT_TRUE(simulation.next_substep(coupled));
    }
    EXPECT_FALSE(simulation.next_substep(coupled));
  }
  const MemorySink expected = run(Case::from_text(minutes));
  EXPECT_TRUE(same_bits(coupled.rows(), expected.rows()));
  EXPECT_EQ(coupled.rows().back()[0], 600.0);
}

// Depth, current and waves set per sub-step of one long hydrodynamic line
// equal one-minute lines of them: the boundary layer follows the new forcing.
TEST(SimulationForcing, WavesAndCurrentSetPerSubStepEqualLinesOfThem) {
  struct Forcing {
    double d, uz, cdir, ht, per, wdir;
  };
  const std::vector<Forcing> forcings = {{2.0, 0.2, 0, 0.0, 0, 0},
                                         {2.2, 0.5, 30, 0.3, 4, 60},
                                         {2.5, 0.8, 45, 0.6, 6, 90},
                                         {2.1, 0.1, 90, 0.2, 3, 10}};
  auto data_line = [](int dt, const Forcing& f) {
    return std::to_string(dt) + " 7 " + std::to_string(f.d) + " " + std::to_string(f.uz) + " 1. " +
           std::to_string(f.cdir) + " " + std::to_string(f.ht) + " " + std::to_string(f.per) + " " +
           std::to_string(f.wdir) + " 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
  };
  std::string minutes = first_line(7);
  for (const Forcing& f : forcings) minutes += data_line(60, f);
  const Case coupled_case = Case::from_text(first_line(7) + data_line(240, forcings[0]));

  MemorySink coupled;
  Simulation simulation(Parameters(), coupled_case);
  const HydroLine& line = coupled_case.hydro_lines()[0];
  ASSERT_EQ(simulation.begin_line(line, coupled), 4);
  for (const Forcing& f : forcings) {
    HydroLine forcing = line;
    forcing.d = f.d;
    forcing.uz = f.uz;
    forcing.cdir = f.cdir;
    forcing.ht = f.ht;
    forcing.per = f.per;
    forcing.wdir = f.wdir;
    simulation.replace_forcing(forcing);
    ASSERT_TRUE(simulation.next_substep(coupled));
  }
  const MemorySink expected = run(Case::from_text(minutes));
  EXPECT_TRUE(same_bits(coupled.rows(), expected.rows()));
  EXPECT_TRUE(same_bits(coupled.da1_rows(), expected.da1_rows()));
  EXPECT_TRUE(same_bits(coupled.da2_rows(), expected.da2_rows()));
}

// Replacing the forcing by the line's own changes nothing; a rejected line
// stays an error line whatever forcing it is given; the other kind throws.
TEST(SimulationForcing, TheLinesOwnForcingAndARejectedLineChangeNothing) {
  const Case waves = Case::from_text(
      first_line(7) + "180 7 2. 0.5 1. 0. 0.4 5. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n" +
      "120 7 2. -0.5 1. 0. 0.4 5. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n");
  MemorySink replaced;
  Simulation simulation(Parameters(), waves);
  for (const HydroLine& line : waves.hydro_lines()) {
    HydroLine valid = line;
    valid.uz = 0.5;
    simulation.begin_line(line, replaced);
    simulation.replace_forcing(valid);
    while (simulation.next_substep(replaced)) simulation.replace_forcing(valid);
  }
  const MemorySink whole = run(waves);
  EXPECT_TRUE(same_bits(replaced.rows(), whole.rows()));
  EXPECT_TRUE(same_bits(replaced.da1_rows(), whole.da1_rows()));
  EXPECT_NE(whole.rows().back()[1], 0.0);  // the second line is an error line
  EXPECT_THROW(simulation.replace_forcing(StressLine{}), Error);

  Simulation stress(Parameters(), Case::from_text(first_line(10) + "60 0.2\n"));
  EXPECT_THROW(stress.replace_forcing(HydroLine{}), Error);
}

// A forcing is checked before it is set: values a data line's checks would
// refuse, values that are not finite, and waves and current without a
// boundary layer throw, with nothing changed; a forcing the run can take
// passes, and so does one for a line the state rejects anyway.
TEST(SimulationForcing, AForcingTheRunCannotTakeIsRefusedBeforeItIsSet) {
  const Case waves =
      Case::from_text(first_line(7) + "60 7 10. 0.3 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n");
  Parameters rough;
  rough.set("Z0COH", 0);  // no answer for the boundary layer under waves
  const HydroLine line = waves.hydro_lines()[0];
  const struct {
    const char* what;
    double HydroLine::*field;
    double value;
    bool refused;
  } hydro[] = {
      {"the line itself", &HydroLine::uz, 0.3, false},
      {"a depth of 0 (code 1)", &HydroLine::d, 0.0, true},
      {"a depth below the height of the current (code 3)", &HydroLine::d, 0.5, true},
      {"a current below 0 (code 2)", &HydroLine::uz, -0.1, true},
      {"a current that is not finite", &HydroLine::uz, std::nan(""), true},
      {"waves higher than twice the depth (code 5)", &HydroLine::ht, 25.0, true},
      {"waves over a bed of no roughness", &HydroLine::ht, 1.0, true},
      {"a salinity the line has, not the forcing", &HydroLine::salin, 50.0, false},
  };
  for (const auto& c : hydro) {
    Simulation simulation(rough, waves);
    HydroLine forcing = line;
    forcing.*c.field = c.value;
    if (c.field == &HydroLine::ht) forcing.per = 8;
    if (c.refused) {
      EXPECT_THROW(simulation.check_forcing(forcing), Error) << c.what;
    } else {
      EXPECT_NO_THROW(simulation.check_forcing(forcing)) << c.what;
    }
  }
  Simulation simulation(Parameters(), waves);
  EXPECT_THROW(simulation.check_forcing(StressLine{}), Error);

  const Case stress = Case::from_text(first_line(10) + "60 0.2\n");
  Simulation stresses(Parameters(), stress);
  StressLine forcing = stress.stress_lines()[0];
  EXPECT_NO_THROW(stresses.check_forcing(forcing));
  for (double tau : {-0.1, std::nan(""), HUGE_VAL}) {
    forcing.taucws = tau;
    EXPECT_THROW(stresses.check_forcing(forcing), Error) << tau;
  }
  EXPECT_THROW(stresses.check_forcing(HydroLine{}), Error);
}

}  // namespace
}  // namespace lumora
