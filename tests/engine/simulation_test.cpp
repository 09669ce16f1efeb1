#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lumora/lumora.h"
#include "same_bits.h"

namespace lumora {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kExamples = std::string(LUMORA_SOURCE_DIR) + "/examples/";

struct Lines {
  std::vector<std::vector<double>> rows, da1, da2;
  std::vector<MemorySink::Rejected> codes;
};

Lines run(const Parameters& parameters, const Case& input) {
  MemorySink sink;
  Simulation(parameters, input).run(sink);
  return {sink.rows(), sink.da1_rows(), sink.da2_rows(), sink.rejected_lines()};
}

bool same(const Lines& a, const Lines& b) {
  return same_bits(a.rows, b.rows) && same_bits(a.da1, b.da1) && same_bits(a.da2, b.da2) &&
         a.codes == b.codes;
}

// Many simulations at once, on threads, sharing the case and the parameters
// they were made from, give bit for bit what each gives alone.
TEST(Simulation, ManyAtOnceOnThreadsEqualOneAfterAnother) {
  const Case cases[] = {Case::from_file(kExamples + "tidal.in"),
                        Case::from_file(kExamples + "tidal_waves.in")};
  constexpr int kRuns = 12;
  std::vector<Parameters> parameters(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    parameters[i].set("E0", 1e-5 * (1 + i));
    parameters[i].set("DOCOMPACT", i % 2);
  }
  std::vector<Lines> alone(kRuns), together(kRuns);
  for (int i = 0; i < kRuns; ++i) alone[i] = run(parameters[i], cases[i % 2]);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] { together[i] = run(parameters[i], cases[i % 2]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_TRUE(same(together[i], alone[i])) << i;
    EXPECT_FALSE(alone[i].rows.empty());
  }
  EXPECT_FALSE(same(alone[0], alone[2]));  // the parameters matter
  EXPECT_FALSE(alone[1].da1.empty());
  EXPECT_EQ(alone[1].da1.size() + 1, alone[1].rows.size());  // no .da1 line for the initial one
}

// A caller that steps sub-step by sub-step, or line by line from a reader,
// gets what a whole run gives.
TEST(Simulation, SteppingAndReadingLineByLineEqualTheWholeRun) {
  const Parameters defaults;
  for (const char* name : {"tidal.in", "tidal_waves.in"}) {
    const Case input = Case::from_file(kExamples + name);
    const Lines whole = run(defaults, input);

    MemorySink stepped;
    Simulation stepping(defaults, input);
    if (input.hydrodynamic()) {
      for (const HydroLine& line : input.hydro_lines()) {
        const int substeps = stepping.begin_line(line, stepped);
        int count = 0;
        while (stepping.next_substep(stepped)) ++count;
        EXPECT_EQ(count, substeps);
      }
    } else {
      for (const StressLine& line : input.stress_lines()) {
        stepping.begin_line(line, stepped);
        while (stepping.next_substep(stepped)) {
        }
      }
    }
    EXPECT_TRUE(same(
        {stepped.rows(), stepped.da1_rows(), stepped.da2_rows(), stepped.rejected_lines()}, whole))
        << name;

    CaseReader reader(std::make_unique<std::istringstream>(read_file(kExamples + name)));
    MemorySink streamed;
    Simulation streaming(defaults, reader.start());
    StressLine stress;
    HydroLine hydro;
    while (input.hydrodynamic() ? reader.next(hydro) : reader.next(stress)) {
      if (input.hydrodynamic()) {
        streaming.run_line(hydro, streamed);
      } else {
        streaming.run_line(stress, streamed);
      }
    }
    EXPECT_TRUE(
        same({streamed.rows(), streamed.da1_rows(), streamed.da2_rows(), streamed.rejected_lines()},
             whole))
        << name;
  }
}

std::string first_line(int mode) {
  std::string line = "A case in code\n" + std::to_string(mode) + " 2.0 30. 10.";
  for (int i = 1; i <= 21; ++i) line += i == 5 ? " 0.05" : " 0.";
  return line + " 3 0. 0.01 0.05 0.1 0.2 0.4 150. 200. 300.\n";
}

// A case built in code runs as the same case read from text; a rejected line
// reaches the sink with its codes and leaves one error line.
TEST(Simulation, ACaseBuiltInCodeRunsAsItsText) {
  const Case text = Case::from_text(first_line(12) + "120 0.3 0.01\n90 0.5 0.02\n60 0.6 0.03\n");
  FirstLine first = text.first();
  const Case built(
      first, std::vector<StressLine>{
                 {3, 120, 0.3, 0.01, 0, 0}, {4, 90, 0.5, 0.02, 0, 0}, {5, 60, 0.6, 0.03, 0, 0}});
  const Lines from_text = run(Parameters(), text);
  EXPECT_TRUE(same(run(Parameters(), built), from_text));
  // The initial line, two sub-steps, one error line, one sub-step.
  ASSERT_EQ(from_text.rows.size(), 5u);
  EXPECT_EQ(from_text.rows[3][0], 0.0);
  EXPECT_EQ(from_text.rows[3][1], 20.0);
  EXPECT_EQ(from_text.rows[4][0], 180.0);
  EXPECT_EQ(from_text.rows[4][91], 0.03);  // the measured concentration
  ASSERT_EQ(from_text.codes.size(), 1u);
  EXPECT_EQ(from_text.codes[0].input_line, 4);
  EXPECT_EQ(from_text.codes[0].codes, (ErrList{20}));
  EXPECT_EQ(table_columns().size(), from_text.rows[0].size());

  CountingSink counted;
  Simulation(Parameters(), text).run(counted);
  EXPECT_EQ(counted.lines(), 5);
  EXPECT_EQ(counted.error_lines(), 1);
  EXPECT_EQ(counted.rejected(), 1);
}

// An error's message is one plain line; its console text is the program's,
// byte for byte: mostly the message after a blank, some with more.
TEST(Simulation, ErrorsCarryAPlainMessageAndTheProgramsConsoleText) {
  const struct {
    std::string text;
    std::string message;
    std::string console;
  } cases[] = {
      {"", "The input file has no complete first data line.",
       " The input file has no complete first data line.\n"},
      {"t\n12 0. 30. 10. 21*0. 1 0. 0.2 0.\n", "D must be greather than 0.",
       " D must be greather than 0.\n"},
      {"t\n13 2. 30. 10. 21*0. 1 0. 0.2 0.\n",
       "MODE 13 is not supported: use 10, 11, 12, 14 or a value below 10.",
       " MODE 13 is not supported: use 10, 11, 12, 14 or a value below 10.\n"},
      // Free-form layout on the console: the number in its columns.
      {"t\n10 2. 30. 10. 21*0. 21 21*0. 21*0.2 21*100.\n", "NBED must not be larger than 20.",
       " NBED must not be larger than  20.\n"},
      // The table of the bed rows on the console, the rows on one line in the message.
      {"t\n10 2. 30. 10. 21*0. 3 0. 0.01 0.01 0.1 0.2 0.3 150. 200. 300.\n",
       "BEDCHA is incorrect ! NBED = 3; rows z (m), Te (Pa), r (kg/m3): 0 0.1 150; 0.01 0.2 200; "
       "0.01 0.3 300",
       "\n\nBEDCHA is incorrect !\n\n\n NBED =  3\n"
       "  1      0.00000000      0.10000000    150.00000000\n"
       "  2      0.01000000      0.20000000    200.00000000\n"
       "  3      0.01000000      0.30000000    300.00000000\n"},
  };
  for (const auto& c : cases) {
    try {
      Case::from_text(c.text);
      ADD_FAILURE() << c.text;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message);
      EXPECT_EQ(error.console(), c.console);
    }
  }
  // The command-line hint is the program's: on its console only.
  try {
    Case::from_file(kExamples + "none.in");
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.what(), "Error during opening of the file " + kExamples + "none.in");
    EXPECT_EQ(error.console(), "Error during opening of the file " + kExamples +
                                   "none.in\n\nFor explanation of command-line syntax, use : "
                                   "\"lumora -?\"\n");
  }
  const Case stress = Case::from_text(first_line(10));
  MemorySink sink;
  Simulation simulation(Parameters(), stress);
  EXPECT_THROW(simulation.run_line(HydroLine{}, sink), Error);
  EXPECT_THROW(Case(stress.first(), std::vector<HydroLine>(1)), Error);
}

// A sub-step whose results are not all finite numbers ends the run, whatever
// the sink: the sink keeps the lines before it, all finite, and the message
// names the time of the last of them and the data line being run.
TEST(Simulation, AResultThatIsNotFiniteStopsTheRun) {
  const std::string current = "60 7 2. 0.3 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
  const struct {
    std::string text;
    double last_time;  // s, of the last line the sink has
    std::string message;
  } cases[] = {
      {first_line(10) + "60 0.1\n60 1d99999\n60 0.1\n", 60,
       "The run stopped at time 60 s (input line 4): a result is not a finite number."},
      // A current of 1e200 m/s.
      {first_line(7) + current + current + "60 7 2. 1e200 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n",
       120,
       "The run stopped at time 120 s (input line 5): a result is not a finite number."},
      // A wave period of 1e300 s.
      {first_line(7) + current + "60 7 2. 0. 1. 55. 0.15 1e300 250. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n",
       60,
       "The run stopped at time 60 s (input line 4): a result is not a finite number."},
  };
  for (const auto& c : cases) {
    MemorySink sink;
    try {
      Simulation(Parameters(), Case::from_text(c.text)).run(sink);
      ADD_FAILURE() << c.text;
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message);
      EXPECT_EQ(error.console(), " " + c.message + "\n");
    }
    ASSERT_FALSE(sink.rows().empty());
    for (const auto& rows : {sink.rows(), sink.da1_rows(), sink.da2_rows()}) {
      for (const auto& row : rows) {
        for (double value : row) EXPECT_TRUE(std::isfinite(value)) << c.text;
      }
    }
    EXPECT_EQ(sink.rows().back()[0], c.last_time);
  }
}

// A bed roughness of 0 under waves: the boundary layer has no answer. The
// line becomes an error line with code 25, listed with its codes, and the run
// goes on from the state before it: its salinity does not change the water,
// and the line after runs as if the rejected one were not there.
TEST(Simulation, ALineWhoseBoundaryLayerDoesNotConvergeIsRejectedWithCode25) {
  const std::string current = "60 7 10. 0.3 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
  const std::string waves = "60 7 10. 0.3 1. 0. 1. 8. 30. 0. 0. 0. 0. 0. 20. 10. 0. 0.\n";
  const Case with = Case::from_text(first_line(7) + current + waves + current);
  const Case without = Case::from_text(first_line(7) + current + current);
  Parameters rough;
  rough.set("Z0COH", 0);

  MemorySink sink;
  Simulation simulation(rough, with);
  simulation.run_line(with.hydro_lines()[0], sink);
  const State before = simulation.state();
  simulation.run_line(with.hydro_lines()[1], sink);
  const State& after = simulation.state();
  EXPECT_EQ(after.time, before.time);
  EXPECT_EQ(after.zbed, before.zbed);
  EXPECT_EQ(after.conc, before.conc);
  EXPECT_EQ(after.bedcha.values, before.bedcha.values);
  EXPECT_EQ(after.rhow, before.rhow);
  EXPECT_EQ(after.visc, before.visc);
  EXPECT_EQ(after.err[0], 25);
  ASSERT_EQ(sink.rows().size(), 3u);
  EXPECT_EQ(sink.rows()[2][1], 25.0);
  EXPECT_EQ(sink.rejected_lines(), (std::vector<MemorySink::Rejected>{{4, ErrList{25}}}));
  simulation.run_line(with.hydro_lines()[2], sink);

  MemorySink alone;
  Simulation(rough, without).run(alone);
  ASSERT_EQ(alone.rows().size(), 3u);
  EXPECT_EQ(sink.rows()[3], alone.rows()[2]);
  EXPECT_EQ(sink.da1_rows()[2], alone.da1_rows()[1]);
  EXPECT_EQ(sink.da2_rows()[2], alone.da2_rows()[1]);
}

// A case with rejected lines: a current below 0 (code 2), a line of no time
// (code 20), an odd-second line (its 30 s dropped) and a long one.
Case case_with_rejected_lines() {
  const std::string line = " 7 2. 0.4 1. 0. 0.3 5. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
  return Case::from_text(first_line(7) + "90" + line +
                         "120 7 2. -0.4 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n" + "0" +
                         line + "45" + line + "180" + line);
}

// end_time() and time_step() answer, at every point of a run, what running
// it then shows: the end the run reaches (rejected lines add no time) and the
// length of the sub-step that comes next.
TEST(Simulation, EndTimeAndTimeStepAreWhatTheRunThenShows) {
  for (const Case& input : {case_with_rejected_lines(), Case::from_file(kExamples + "tidal.in")}) {
    CountingSink whole;
    Simulation reference(Parameters(), input);
    reference.run(whole);
    const std::int32_t end = reference.state().time;

    Simulation simulation(Parameters(), input);
    CountingSink sink;
    EXPECT_EQ(simulation.end_time(), end);
    const auto step_all = [&](const auto& lines) {
      for (const auto& line : lines) {
        const double announced = simulation.time_step();
        simulation.begin_line(line, sink);
        EXPECT_EQ(simulation.time_step(), announced);
        EXPECT_EQ(simulation.end_time(), end);
        while (simulation.substeps_left() > 0) {
          const std::int32_t before = simulation.state().time;
          const double step = simulation.time_step();
          ASSERT_TRUE(simulation.next_substep(sink));
          EXPECT_EQ(simulation.state().time - before, step);
        }
      }
    };
    if (input.hydrodynamic()) {
      step_all(input.hydro_lines());
    } else {
      step_all(input.stress_lines());
    }
    EXPECT_EQ(simulation.state().time, end);
    EXPECT_EQ(simulation.end_time(), end);
    EXPECT_EQ(simulation.time_step(), 0.0);
    EXPECT_EQ(simulation.lines_begun(),
              input.hydrodynamic() ? input.hydro_lines().size() : input.stress_lines().size());
  }
  // 90 s is one sub-step of 60 s; 45 s one of 45 s; 180 s three of 60 s.
  EXPECT_EQ(Simulation(Parameters(), case_with_rejected_lines()).end_time(), 60 + 45 + 180);
}

// A sub-step split at a time inside it gives what two data lines of the two
// parts give: the sub-step runs for the first part, then for the rest, under
// the same boundary layer. An `until` at or past the sub-step's end runs it
// whole; one before the current time is refused.
TEST(Simulation, ASubStepSplitAtATimeEqualsLinesOfItsParts) {
  const std::string hydro = " 7 2. 0.4 1. 0. 0.3 5. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
  const struct {
    int mode;
    std::string line, parts;
  } cases[] = {
      {10, "60 0.4\n", "20 0.4\n40 0.4\n"},
      {12, "60 0.4 0.02\n", "20 0.4 0.02\n40 0.4 0.02\n"},
      {7, "60" + hydro, "20" + hydro + "40" + hydro},
  };
  for (const auto& c : cases) {
    const Case input = Case::from_text(first_line(c.mode) + c.line);
    MemorySink split;
    Simulation simulation(Parameters(), input);
    if (input.hydrodynamic()) {
      simulation.begin_line(input.hydro_lines()[0], split);
    } else {
      simulation.begin_line(input.stress_lines()[0], split);
    }
    EXPECT_THROW(simulation.next_substep(split, 0), Error);
    ASSERT_TRUE(simulation.next_substep(split, 20));
    EXPECT_EQ(simulation.state().time, 20);
    EXPECT_EQ(simulation.time_step(), 40.0);
    EXPECT_EQ(simulation.substeps_left(), 1);
    EXPECT_THROW(simulation.next_substep(split, 19), Error);
    ASSERT_TRUE(simulation.next_substep(split, 600));  // runs the rest, whole
    EXPECT_EQ(simulation.state().time, 60);
    EXPECT_FALSE(simulation.next_substep(split, 600));

    const Lines parts = run(Parameters(), Case::from_text(first_line(c.mode) + c.parts));
    EXPECT_TRUE(same_bits(split.rows(), parts.rows)) << c.mode;
    EXPECT_TRUE(same_bits(split.da1_rows(), parts.da1)) << c.mode;
    EXPECT_TRUE(same_bits(split.da2_rows(), parts.da2)) << c.mode;
  }
  // The sub-step of 0 s of a rejected line runs at its own time.
  const Case rejected = Case::from_text(first_line(10) + "-60 0.4\n");
  CountingSink sink;
  Simulation simulation(Parameters(), rejected);
  simulation.begin_line(rejected.stress_lines()[0], sink);
  EXPECT_TRUE(simulation.next_substep(sink, 0));
  EXPECT_EQ(simulation.state().time, 0);
  EXPECT_EQ(sink.lines(), 2);  // the initial line and the error line
}

}  // namespace
}  // namespace lumora
