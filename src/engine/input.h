// The input file: its comment line, its first data line with the initial
// state of the run, and the data lines of the stress and hydrodynamic modes.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "engine/codes.h"
#include "lumora/lumora.h"
#include "text/freeform_read.h"

namespace lumora {

// Opens the file `name` for reading. When it is not a regular file that can
// be opened (a folder, a pipe): Error with the program's message.
std::unique_ptr<std::istream> open_input(const std::string& name);

// The message of a line of `file` longer than kMaxLineLength characters.
std::string line_too_long_message(int line, const std::string& file);

class InputFile {
 public:
  // Reads from `in`, which must be able to go back to a position it passed;
  // messages name it `name`.
  InputFile(std::unique_ptr<std::istream> in, std::string name);

  // Reads the comment line and the first data line, passing over the lines on
  // which the data line cannot be read. Error when there is none.
  FirstLine read_first_lines();

  // The reader of the data lines that follow the first data line.
  FreeformReader& data() { return *data_; }
  // The line of the file on which the last data read started (1 is the
  // comment line).
  int last_read_line() const { return line_offset_ + data_->last_read_line(); }
  // Error when the data reader met a line longer than kMaxLineLength.
  void check_line_length() const;

 private:
  bool read_first_data_line(FirstLine& first);

  std::unique_ptr<std::istream> in_;
  std::string name_;
  std::optional<FreeformReader> data_;
  int line_offset_ = 0;  // lines of the file before the data reader's first line
};

// True when two consecutive used rows of the bed are at the same depth.
bool has_empty_layer(const Bed& bedcha);

// Checks the first data line and returns the bed the run starts from (built
// from the surface value with the profile laws of cconst for a one-row bed).
// When the line is unusable: Error with the program's message.
Bed prepare_first_line(const FirstLine& first, const Cconst& cconst);

// Rejects, with Error, a first line that the run cannot go on from: a mode
// without data-line layout, a negative salinity in a stress mode.
void check_run_mode(const FirstLine& first);

// The codes of a stress data line (err is cleared first): 20 for dt, 21 for
// taucws (Pa), and in MODE 14 22, 23 and 24 for sscmes, obs2 and rot.
void check_stress_line(std::int32_t mode, const StressLine& line, ErrList& err);

// Reads the next data line of a stress mode into line: dt (s) and taucws
// (Pa), then sscmes (kg/m3) in MODE 12 and 14, obs2 and rot in MODE 14; the
// values a mode does not read, or that a "/" leaves unread, keep theirs.
// Lines that cannot be read are passed over. False at the end of the file
// and at a line too long (see FreeformReader::met_line_too_long).
bool read_stress_line(FreeformReader& reader, std::int32_t mode, StressLine& line);

// Reads the next hydrodynamic data line into line (values that a "/" leaves
// unread keep theirs), passing over the lines that cannot be read, then
// replaces the bed option, grain size and sediment density read by the fixed
// ones of a cohesive bed. False at the end of the file and at a line too
// long.
bool read_hydro_line(FreeformReader& reader, HydroLine& line);

// The codes of a hydrodynamic line (err is cleared first): checkin on the
// line, the current bed and the current concentrations (kg/m3), then 20 when
// dt is not positive and the list has room (a dt that is not whole minutes
// is accepted; its odd seconds are dropped by the sub-steps). A line without
// codes then sets the water density rhow (kg/m3) and dynamic viscosity visc
// (Pa s) from its salinity and temperature; a rejected line leaves them.
void accept_hydro_line(const HydroLine& line, const Bed& bedcha, const Conc& conc, ErrList& err,
                       double& rhow, double& visc);

}  // namespace lumora
