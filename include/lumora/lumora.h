// Lumora as a library: the mud model of one point of the sea bed over time,
// without files. Read or build a Case (what an input file holds), choose
// Parameters (the cohesive parameters), and let a Simulation run the case's
// data lines; every sub-step hands its line of results to a Sink.
//
//   lumora::Case input = lumora::Case::from_file("tidal.in");
//   lumora::Parameters parameters;
//   parameters.set("E0", 2e-5);
//   lumora::MemorySink lines;
//   lumora::Simulation(parameters, input).run(lines);
//   // lines.rows(): one vector of 92 doubles per .tab line
//
// Units are SI throughout (m, s, kg, Pa; concentrations and densities in
// kg/m3). Every failure throws lumora::Error, whose what() is the message
// the program prints for it (line ends included). Nothing here prints, reads
// the console or keeps global state: simulations on many threads share
// nothing but the const Parameters and Case they were made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lumora/error.h"
#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "engine/codes.h"
#include "varnox-core/gyroflume.h"
#include "varnox-core/blocks.h"
#include "varnox-core/varnox.h"

namespace lumora {

struct CohesiveResult;  // cohesive/cohesive.h

// ---------------------------------------------------------------- Parameters

// One key of a parameter file, in the order of the file (INDATA.CST).
struct ParameterInfo {
  std::string_view key;      // "E0"
  std::string_view unit;     // "kg/m2/s"; "-" for none
  std::string_view meaning;  // one line
  // The values the model is defined for, as the rule that a value outside
  // them is told: "greater than 0", "at least 0", "between 0 and 1", "at
  // most 0", "a finite number"; for WSCLAY "a class index from 0 to 21", for
  // DOCOMPACT "any integer". Every real must be finite besides.
  std::string_view domain;
  bool integer = false;  // WSCLAY and DOCOMPACT
};

// The 29 keys in file order: 27 reals, then the two integers.
std::span<const ParameterInfo> parameter_table();

// The cohesive parameters and constants of a run: the built-in defaults, then
// what a parameter file or a caller changes. A Simulation copies them when it
// starts, so one Parameters may serve many simulations on many threads.
class Parameters {
 public:
  // The built-in defaults.
  Parameters();

  // The defaults with a parameter file applied (see apply_file).
  static Parameters from_file(const std::string& path);

  // Applies the parameter file `path`: 29 values by position, -999 (or an
  // empty value, or a "/" that ends the list) keeps the current value, title
  // lines before the values are passed over. Throws Error when the file is
  // not a regular file that can be opened, holds fewer than 29 values, has a
  // line longer than 1,048,576 characters, or a value outside the
  // domain of its key (the first in key order, named with its text as
  // written; then nothing changes). log() then holds the log of the changes
  // that the program writes to the .txt file.
  void apply_file(const std::string& path);

  // Sets one key of the parameter table (case as in the table). Throws Error
  // for an unknown key, for an integer key given a value that is not a whole
  // number, and for a value outside the domain of its key.
  void set(std::string_view key, double value);
  // The current value of a key; throws Error for an unknown key.
  double get(std::string_view key) const;

  // The log of the last apply_file: a header line, one line per changed key
  // and two empty lines; empty when it changed nothing.
  const std::string& log() const { return log_; }

  // The blocks the model routines read.
  const Model& model() const { return model_; }

 private:
  Model model_;
  std::string log_;
};

// ---------------------------------------------------------------- Case

// The first lines of an input file: the comment line and the first data line.
struct FirstLine {
  std::string comment = std::string(80, ' ');  // first 80 characters, blank-padded
  std::int32_t mode = 0;  // 10, 11, 12, 14: stress lines; 9 and below: hydrodynamic lines
  double d = 0;           // m, water depth (stress modes)
  double salin = 0;       // salinity (stress modes)
  double temp = 0;        // degrees C (stress modes)
  Conc conc{};            // kg/m3, initial concentration per settling class
  std::int32_t nbed = 0;  // bed rows given; 1: the bed is built from its surface value
  Bed bedcha;             // the rows as given: depth (m), critical stress (Pa), density (kg/m3)
};

// What the reader of an input file tells the user about lines it passed over
// or joined into one data line: one line of the .txt file.
struct InputNote {
  int first_line = 0;  // 1-based lines of the input file the note is about
  int last_line = 0;
  std::string text;    // without line end
};

// The reader's notes of an input file as the .txt file shows them: the first
// 100, then one closing line that counts the input lines of the rest (which
// are not kept, so that a file of a million such lines costs no memory).
struct InputNotes {
  static constexpr int kShown = 100;
  std::vector<InputNote> shown;
  std::int64_t lines_left = 0;  // input lines of the notes past the first kShown

  // The input lines of all notes.
  std::int64_t lines() const;
};

// The closing line of the notes: "... and 4211 more input lines passed over
// or joined."
std::string more_notes_line(std::int64_t lines_left);

// A data line of the stress modes: a period of dt seconds under the bed shear
// stress taucws.
struct StressLine {
  int input_line = 0;   // line of the input file it started on (1: the comment line)
  std::int32_t dt = 0;  // s
  double taucws = 0;    // Pa
  double sscmes = 0;    // kg/m3, measured concentration (MODE 12 and 14)
  double obs2 = 0;      // kg/m3, flume exchange concentration (MODE 14)
  double rot = 0;       // flume rotation (MODE 14)
};

// A data line of the hydrodynamic modes (9 and below): a period of dt seconds
// of waves and current.
struct HydroLine {
  int input_line = 0;      // line of the input file it started on
  std::int32_t dt = 0;     // s, duration of the data line
  std::int32_t iopt1 = 7;  // bed option; always the cohesive bed (7)
  double d = 0;            // m, water depth
  double uz = 0;           // m/s, current speed at height z
  double z = 0;            // m, height of the current measurement
  double cdir = 0;         // degrees from north, current direction
  double ht = 0;           // m, wave height
  double per = 0;          // s, wave period
  double wdir = 0;         // degrees from north, wave direction
  double gd = 5e-05;       // m, grain size; always the fixed one
  double rhinp = 0;        // m, ripple height
  double rlinp = 0;        // m, ripple length
  double beta = 0;         // degrees, bed slope
  double rhos = 2650.0;    // kg/m3, sediment density; always the fixed one
  double salin = 0;        // salinity
  double temp = 0;         // degrees C
  double timedr = 0;       // s, read but replaced by the sub-step length
  double aulva = 0;        // Ulva cover, 0..1
};

// What an input file holds: the first lines and the data lines, checked as
// the program checks them. Immutable; copies share the data lines.
class Case {
 public:
  // Throws Error with the program's message when the first line is unusable
  // (see CaseReader), or when the lines are not those of its mode.
  // `notes`: what the reader said about the input lines (see InputNotes).
  Case(FirstLine first, std::vector<StressLine> lines, InputNotes notes = {});
  Case(FirstLine first, std::vector<HydroLine> lines, InputNotes notes = {});

  // Reads a whole input file; throws Error as CaseReader does.
  static Case from_file(const std::string& path);
  // Reads the text of an input file held in memory.
  static Case from_text(std::string_view text);

  const FirstLine& first() const { return first_; }
  std::int32_t mode() const { return first_.mode; }
  bool hydrodynamic() const { return first_.mode <= 9; }
  // The bed the run starts from: the rows given, or the profile built from the
  // surface value of a one-row bed (with the default profile laws).
  const Bed& initial_bed() const { return initial_bed_; }
  std::span<const StressLine> stress_lines() const;
  std::span<const HydroLine> hydro_lines() const;
  // The notes of the input lines passed over or joined, in reading order.
  const InputNotes& notes() const { return *notes_; }

 private:
  Case(FirstLine first, Bed initial_bed);

  FirstLine first_;
  Bed initial_bed_;
  std::shared_ptr<const std::vector<StressLine>> stress_;
  std::shared_ptr<const std::vector<HydroLine>> hydro_;
  std::shared_ptr<const InputNotes> notes_;
};

// Reads an input file a data line at a time, in little memory however long it
// is: the program's way. Lines on which a data line cannot be read (comment
// lines) are passed over; values that a "/" leaves unread keep those of the
// line before.
class CaseReader {
 public:
  // Opens a regular file. Throws Error when it cannot be opened, and as below.
  static CaseReader open(const std::string& path);
  // Reads from `in`, which must be able to go back to a position it passed
  // (a file or a string stream); messages call it `name`. Reads and checks
  // the first lines: throws Error with the program's message when they are
  // missing or unusable (bed rows, depth, concentrations, a mode without data
  // lines), and for a line longer than 1,048,576 characters.
  explicit CaseReader(std::unique_ptr<std::istream> in, std::string name = "the input");
  ~CaseReader();
  CaseReader(CaseReader&&) noexcept;
  CaseReader& operator=(CaseReader&&) noexcept;

  const FirstLine& first() const;
  // A Case of the first lines alone, to run the lines read here.
  const Case& start() const;

  // The next data line of its kind; false at the end of the input. Throws
  // Error at a line longer than 1,048,576 characters, as soon as it is seen.
  bool next(StressLine& line);
  bool next(HydroLine& line);
  // The notes of the lines read since the last call (the first lines' notes
  // at the first call), in reading order: of the first InputNotes::kShown
  // notes only; note_lines_left counts the input lines of the others.
  std::vector<InputNote> take_notes();
  std::int64_t note_lines_left() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------- Results

// The values of one .tab/.dat line. An error line (error not 0) is written as
// time 0 and zeros after its code.
struct CohesiveLine {
  std::int32_t time = 0;       // s from the start of the run
  std::int32_t error = 0;      // first code of the data line
  double tau0eff = 0;          // Pa, effective bed stress
  double taucws = 0;           // Pa, bed shear stress
  double z = 0;                // m, bed elevation, positive upward
  double zs = 0;               // m, lowering of the surface in the sub-step
  double edrate = 0;           // kg/m2/s, positive for erosion
  double tconc = 0;            // kg/m3, total concentration
  const Conc* conc = nullptr;  // kg/m3 per class
  const Bed* bedcha = nullptr;
  double sscmes = 0;  // kg/m3, measured concentration
};

// The values of one .da1 line and its .da2 line (hydrodynamic modes).
struct CoreLine {
  std::int32_t time = 0;                 // s from the start of the run
  std::int32_t error = 0;                // first code of the data line
  const CoreResults* results = nullptr;  // of the last core step
  const CoreBlocks* blocks = nullptr;    // its result blocks
  double rhow = 0;                       // kg/m3, water density
  double visc = 0;                       // Pa s, dynamic viscosity
};

// A column of an output table.
struct Column {
  std::string name;          // as in the header line: "tconc", "c3"
  std::string_view unit;     // "kg/m3"; "-" for none
  std::string_view meaning;  // one line
  bool integer = false;      // written as a whole number
  int number = 0;            // in a numbered group (c1 to c21, z1 to z20...), else 0
};

// The columns of the .tab/.dat lines (92), of the .da1 lines (18) and of the
// .da2 lines (27), in file order.
std::span<const Column> table_columns();
std::span<const Column> da1_columns();
std::span<const Column> da2_columns();

// Where a simulation's lines go. The pointers inside a line are valid during
// the call only.
class Sink {
 public:
  virtual ~Sink() = default;
  // One line of the .tab table: the initial state, each sub-step, or the
  // error line of a rejected data line. In the hydrodynamic modes every line
  // but the initial one comes with its .da1/.da2 values (core), else nullptr.
  virtual void line(const CohesiveLine& line, const CoreLine* core) = 0;
  // The codes of a rejected data line, before its error line.
  virtual void rejected(int input_line, const ErrList& codes) {
    (void)input_line;
    (void)codes;
  }
  // A line of the reader's notes about input lines passed over or joined:
  // each before the lines of the data line whose reading made it, the
  // closing line of InputNotes after the last line.
  virtual void note(const InputNote& note) { (void)note; }
};

// Keeps every line as doubles in the order of the columns of its table.
class MemorySink : public Sink {
 public:
  void line(const CohesiveLine& line, const CoreLine* core) override;
  void rejected(int input_line, const ErrList& codes) override;

  // One row per .tab line (92 values; time, codes and counts as doubles).
  const std::vector<std::vector<double>>& rows() const { return rows_; }
  // One row per .da1 and .da2 line (hydrodynamic modes; 18 and 27 values).
  const std::vector<std::vector<double>>& da1_rows() const { return da1_rows_; }
  const std::vector<std::vector<double>>& da2_rows() const { return da2_rows_; }
  // The rejected data lines: the input line each started on and its codes.
  struct Rejected {
    int input_line = 0;
    ErrList codes{};
    bool operator==(const Rejected&) const = default;
  };
  const std::vector<Rejected>& rejected_lines() const { return rejected_; }

 private:
  std::vector<std::vector<double>> rows_, da1_rows_, da2_rows_;
  std::vector<Rejected> rejected_;
};

// Counts lines and keeps nothing: the cost of the model alone.
class CountingSink : public Sink {
 public:
  void line(const CohesiveLine& line, const CoreLine* core) override;
  void rejected(int input_line, const ErrList& codes) override;

  std::int64_t lines() const { return lines_; }         // .tab lines
  std::int64_t error_lines() const { return errors_; }  // of them, error lines
  std::int64_t rejected() const { return rejected_; }   // rejected data lines

 private:
  std::int64_t lines_ = 0, errors_ = 0, rejected_ = 0;
};

// ---------------------------------------------------------------- Simulation

// What evolves over a run, and what the last sub-step left.
struct State {
  std::int32_t time = 0;  // s at the end of the last sub-step
  double zbed = 0;        // m, bed elevation, positive upward
  Conc conc{};            // kg/m3 per settling class
  double tconc = 0;       // kg/m3, total
  Bed bedcha;             // the bed profile
  double rhow = 0;        // kg/m3, water density of the last valid line
  double visc = 0;        // Pa s, dynamic viscosity of the last valid line
  Gyroflume gyroflume;    // MODE 14: the flume loss since the rotation started
  bool started = false;   // the initial line has been written
  ErrList err{};          // codes of the current data line
  // The last sub-step
  double taucws = 0;   // Pa, bed shear stress
  double ustcws = 0;   // m/s, shear velocity
  double u100 = 0;     // m/s, current at 1 m
  double tau0eff = 0;  // Pa, effective bed stress
  double zs = 0;       // m, lowering of the surface
  double edrate = 0;   // kg/m2/s, positive for erosion
  double sedm = 0;     // kg/s/m, suspended transport
  double taos = 0;     // Pa, stress passed on by an Ulva cover
  CoreResults core;    // hydrodynamic modes: the boundary layer and the step
  CoreBlocks blocks;   // hydrodynamic modes: the core's result blocks
};

// Runs a case with one set of parameters. Not shared between threads: one
// Simulation per thread, any number at once.
class Simulation {
 public:
  Simulation(const Parameters& parameters, const Case& input);

  // Every data line of the case, in order.
  void run(Sink& sink);
  // One data line (of the case's kind): its checks, its codes when rejected,
  // the initial line before the first line, then one line per sub-step. A
  // hydrodynamic line on which the wave-current boundary layer does not
  // converge is rejected with code 25, and the run goes on from the state
  // before it. A sub-step whose line would show a value that is not a finite
  // number ends the run with the Error "The run stopped at time T s (input
  // line N): a result is not a finite number.", T the time of the last line
  // the sink has; the sink does not see that line.
  void run_line(const StressLine& line, Sink& sink);
  void run_line(const HydroLine& line, Sink& sink);

  // run_line in pieces, for a caller that steps the model: begin_line does
  // everything before the first sub-step and returns the number of sub-steps
  // (1 for a rejected line); next_substep runs one, false when none is left.
  int begin_line(const StressLine& line, Sink& sink);
  int begin_line(const HydroLine& line, Sink& sink);
  bool next_substep(Sink& sink);
  // The next sub-step shortened to end at time `until` (s), for a caller that
  // must stop at a time inside it (a coupled model): the rest is left as the
  // next sub-step, under the same forcing and boundary layer. A sub-step that
  // ends at or before `until` runs whole, as next_substep runs it. False when
  // none is left. Throws Error when `until` is before the current time, or at
  // it while the next sub-step lasts longer than 0 s. A run that never passes
  // `until` never splits a sub-step, so its lines are those of the file.
  bool next_substep(Sink& sink, std::int32_t until);

  // The sub-steps left in the current data line (the rest of a split sub-step
  // counts as one).
  int substeps_left() const;
  // The length (s) of the next sub-step: of the current data line, else the
  // first one of the case's next data line as its checks make it (0 for a
  // rejected line); 0 at the end of the case.
  double time_step() const;
  // The time (s) the run reaches when the current data line and the case's
  // data lines not yet begun run as they stand: worked out by running a copy
  // of this simulation into a CountingSink (about 0.3 us a sub-step), so it
  // knows which lines the state they meet rejects. The case's data lines are
  // taken in order: after n lines begun, the next one is the case's line n.
  std::int32_t end_time() const;
  // The data lines begun so far.
  std::size_t lines_begun() const { return lines_begun_; }

  // For a caller that sets the forcing of each sub-step (a coupled model):
  // the sub-steps left in the current data line run under the values of
  // `line` instead of those begin_line was given. Kept from begin_line: dt,
  // input_line, the codes (so the sub-steps and time stay those of the line)
  // and, in the hydrodynamic modes, the fixed bed option, grain size and
  // sediment density. A hydrodynamic line of a valid data line sets the water
  // density and viscosity from its salinity and temperature, and its
  // boundary layer serves the sub-steps left. Throws Error for a line of the
  // other kind, and for waves and current whose boundary layer does not
  // converge (then the forcing stays as it was).
  void replace_forcing(const StressLine& line);
  void replace_forcing(const HydroLine& line);

  // Throws Error when a coupler's forcing in `line` cannot be run: a value
  // that is not finite, a value that fails the checks of a data line (the
  // stress; the depth, current and waves and the checks that read them), or,
  // for a line the state would accept, waves and current whose boundary layer
  // does not converge. A caller that checks first may raise the fault where
  // it was made instead of having the line rejected. Changes nothing.
  void check_forcing(const StressLine& line) const;
  void check_forcing(const HydroLine& line) const;

  const State& state() const { return state_; }
  const Parameters& parameters() const { return parameters_; }
  const Case& input() const { return case_; }

 private:
  void add_time_limit_code();
  bool start_boundary_layer();
  bool boundary_layer(const HydroLine& line, CoreResults& core, CoreBlocks& blocks) const;
  int begin_checked_line(Sink& sink, int input_line);
  std::size_t case_line_count() const;
  void run_substep(Sink& sink, double length, bool whole);
  void stress_substep(double length, double& sscmes);
  void hydro_substep(double length, bool first_of_line);
  // What a cohesive step leaves in the state.
  void keep_step(const CohesiveResult& step);
  void write_line(Sink& sink, std::int32_t time, double taucws, double zs, double edrate,
                  double sscmes);

  Parameters parameters_;
  Case case_;
  State state_;
  double d_ = 0;      // m, water depth of the stress modes
  double u100_ = 0;   // m/s, current at 1 m of the stress modes
  double aulva_ = 0;  // Ulva cover of the stress modes
  // The data line being run
  StressLine stress_;
  HydroLine hydro_;
  int substeps_ = 0;               // of the current line
  int next_substep_ = 0;           // index of the next one
  double timedr_ = 0;              // s, duration of each
  double next_length_ = 0;         // s, of the next one: timedr_, or the rest of a split one
  std::size_t lines_begun_ = 0;    // data lines begun so far
  bool forcing_replaced_ = false;  // the next sub-step's boundary layer is not the line's
  std::int32_t last_line_time_ = 0;  // s, of the last line handed to the sink
};

}  // namespace lumora
