// The input file: its comment line, its first data line with the initial
// state of the run, and the data lines of the stress and hydrodynamic modes.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "engine/codes.h"
#include "lumora/lumora.h"
#include "text/freeform_read.h"

namespace lumora {

// Opens the file `name` for reading. When it is not a regular file that can
// be opened (a folder, a pipe): Error with the program's message.
std::unique_ptr<std::istream> open_input(const std::string& name);

// line_too_long_message (lumora/case.h): the message of a line longer than
// kMaxLineLength characters.
static_assert(kMaxLineLength == kMaxInputLineLength);

// The notes of a reader as they are made: the first InputNotes::kShown kept
// until taken, the input lines of the others counted.
class NoteList {
 public:
  // Whether a note made now is kept (else only its lines are counted).
  bool keeps() const { return made_ < InputNotes::kShown; }
  void add(InputNote note);
  // The notes kept since the last call.
  std::vector<InputNote> take() { return std::exchange(kept_, {}); }
  std::int64_t lines_left() const { return lines_left_; }

 private:
  std::vector<InputNote> kept_;
  int made_ = 0;
  std::int64_t lines_left_ = 0;
};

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

  // The lines of the file before the data reader's first line.
  int line_offset() const { return line_offset_; }
  // The notes of the lines read so far (see note_read), the first lines'
  // among them; the caller takes them away.
  NoteList& notes() { return notes_; }

 private:
  bool read_first_data_line(FirstLine& first);

  std::unique_ptr<std::istream> in_;
  std::string name_;
  std::optional<FreeformReader> data_;
  int line_offset_ = 0;  // lines of the file before the data reader's first line
  NoteList notes_;
};

// Adds to `notes` what the user is told of one read of a data line that ended
// with `status` (lines of the read counted after `line_offset` lines):
// - a failed read that took a value, or failed on a value that begins like a
//   number, passed its lines over, from the line of its first value to the
//   line it failed on (a line of words is a comment, not noted);
// - a read whose values came from more than one line joined them;
// - a read of only a "/" took all its values from the line before;
// - the end of the file inside a data line left it unread.
void note_read(const FreeformReader::Span& span, FreeformReader::Status status, int line_offset,
               NoteList& notes);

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
// Each read's notes go to `notes` when given (see note_read).
bool read_stress_line(FreeformReader& reader, std::int32_t mode, StressLine& line,
                      NoteList* notes = nullptr, int line_offset = 0);

// Reads the next hydrodynamic data line into line (values that a "/" leaves
// unread keep theirs), passing over the lines that cannot be read, then
// replaces the bed option, grain size and sediment density read by the fixed
// ones of a cohesive bed. False at the end of the file and at a line too
// long.
bool read_hydro_line(FreeformReader& reader, HydroLine& line,
                     NoteList* notes = nullptr, int line_offset = 0);

// The codes of a hydrodynamic line (err is cleared first): checkin on the
// line, the current bed and the current concentrations (kg/m3), then 20 when
// dt is not positive and the list has room (a dt that is not whole minutes
// is accepted; its odd seconds are dropped by the sub-steps). A line without
// codes then sets the water density rhow (kg/m3) and dynamic viscosity visc
// (Pa s) from its salinity and temperature; a rejected line leaves them.
void accept_hydro_line(const HydroLine& line, const Bed& bedcha, const Conc& conc, ErrList& err,
                       double& rhow, double& visc);

}  // namespace lumora
