// What an input file holds: the comment line, the first data line with the
// initial state, and the data lines of the stress or hydrodynamic modes; a
// Case holds them all, a CaseReader gives them one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumora/error.h"

namespace lumora {

constexpr int kClassCount = 21;           // settling-velocity classes
constexpr int kBedRows = 20;              // rows of the bed profile
constexpr std::size_t kTitleLength = 80;  // characters kept of the comment line
// The longest line (characters) that the readers of the input, parameter,
// study, observation and configuration files take.
constexpr std::size_t kMaxInputLineLength = std::size_t{1} << 20;

// The message of a line of `file` longer than kMaxInputLineLength characters:
// "Line N of FILE is longer than 1048576 characters."
std::string line_too_long_message(int line, const std::string& file);

// Suspended concentration per class (kg/m3); element i-1 is class i.
using Conc = std::array<double, kClassCount>;

// The bed profile: kBedRows rows of depth below the surface (m, positive
// downward), critical erosion stress (Pa) and dry density (kg/m3), stored
// column by column. The used rows end before the first depth of exactly 0
// after row 1. Rows are 1-based in the accessors.
struct BedProfile {
  std::array<double, 3 * kBedRows> values{};  // depths, then stresses, then densities

  double& z(int i) { return values[i - 1]; }
  double& tau(int i) { return values[kBedRows + i - 1]; }
  double& rho(int i) { return values[2 * kBedRows + i - 1]; }
  double z(int i) const { return values[i - 1]; }
  double tau(int i) const { return values[kBedRows + i - 1]; }
  double rho(int i) const { return values[2 * kBedRows + i - 1]; }
};

// The first lines of an input file: the comment line and the first data line.
struct FirstLine {
  std::string comment = std::string(kTitleLength, ' ');  // the first characters, blank-padded
  std::int32_t mode = 0;  // 10, 11, 12, 14: stress lines; 9 and below: hydrodynamic lines
  double d = 0;           // m, water depth (stress modes)
  double salin = 0;       // salinity (stress modes)
  double temp = 0;        // degrees C (stress modes)
  Conc conc{};            // kg/m3, initial concentration per settling class
  std::int32_t nbed = 0;  // bed rows given; 1: the bed is built from its surface value
  BedProfile bedcha;      // the rows as given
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
  const BedProfile& initial_bed() const { return initial_bed_; }
  std::span<const StressLine> stress_lines() const;
  std::span<const HydroLine> hydro_lines() const;
  // The notes of the input lines passed over or joined, in reading order.
  const InputNotes& notes() const { return *notes_; }

 private:
  Case(FirstLine first, BedProfile initial_bed);

  FirstLine first_;
  BedProfile initial_bed_;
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

}  // namespace lumora
