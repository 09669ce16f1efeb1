// The input file: its comment line, its first data line with the initial
// state of the run, and the data lines of the stress and hydrodynamic modes.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "lumora/codes.h"
#include "text/freeform_read.h"

namespace lumora {

constexpr std::size_t kTitleLength = 80;  // characters kept of the comment line

// The comment line and the first data line: the run's title and initial state.
struct FirstLines {
  std::string line1 = std::string(kTitleLength, ' ');  // the comment line, blank-padded
  std::int32_t mode = 0;
  double d = 0;           // m, water depth
  double salin = 0;       // salinity
  double temp = 0;        // degrees C
  Conc conc{};            // kg/m3 per settling class
  std::int32_t nbed = 0;  // bed rows given
  Bed bedcha;             // the initial bed, checked (built from row 1 when nbed is 1)
};

class InputFile {
 public:
  // Opens the file `name` for reading. When it is not a file that can be
  // opened (a folder, for one): console message, Stop(1).
  static std::unique_ptr<InputFile> open(const std::string& name, std::ostream& console);

  // Reads from `in`, which must be able to go back to a position it passed.
  explicit InputFile(std::unique_ptr<std::istream> in);

  // Reads the comment line and the first data line, passing over the lines on
  // which the data line cannot be read, and checks them. When they are
  // unusable: console message, Stop(1).
  FirstLines read_first_lines(const Cconst& cconst, std::ostream& console);

  // The reader of the data lines that follow the first data line.
  FreeformReader& data() { return *data_; }
  // The line of the file on which the last data read started (1 is the
  // comment line).
  int last_read_line() const { return line_offset_ + data_->last_read_line(); }

 private:
  bool read_first_data_line(FirstLines& first);

  std::unique_ptr<std::istream> in_;
  std::optional<FreeformReader> data_;
  int line_offset_ = 0;  // lines of the file before the data reader's first line
};

// True when two consecutive used rows of the bed are at the same depth.
bool has_empty_layer(const Bed& bedcha);

// Rejects, with a console message and Stop(1), a first line that the run
// cannot go on from: a mode without data-line layout, a negative salinity in
// a stress mode.
void check_run_mode(const FirstLines& first, std::ostream& console);

// The codes of a stress data line (err is cleared first): 20 for dt, 21 for
// taucws (Pa), and in MODE 14 22, 23 and 24 for sscmes, obs2 and rot.
void check_stress_line(std::int32_t mode, std::int32_t dt, double taucws, double sscmes,
                       double obs2, double rot, ErrList& err);

// Reads the next data line of a stress mode: dt (s) and taucws (Pa), then
// sscmes (kg/m3) in MODE 12 and 14, obs2 and rot in MODE 14; the values a
// mode does not read, or that a "/" leaves unread, keep theirs. Lines that
// cannot be read are passed over. Sets err by check_stress_line, or its first
// code to kEndOfInput at the end of the file.
void input1(FreeformReader& reader, std::int32_t mode, ErrList& err, std::int32_t& dt,
            double& taucws, double& sscmes, double& obs2, double& rot);

// A hydrodynamic data line, its values in the order they are read.
struct HydroLine {
  std::int32_t dt = 0;     // s, duration of the data line
  std::int32_t iopt1 = 0;  // bed option; always the cohesive bed (7)
  double d = 0;            // m, water depth
  double uz = 0;           // m/s, current speed at height z
  double z = 0;            // m, height of the current measurement
  double cdir = 0;         // degrees from north, current direction
  double ht = 0;           // m, wave height
  double per = 0;          // s, wave period
  double wdir = 0;         // degrees from north, wave direction
  double gd = 0;           // m, grain size; always the fixed one
  double rhinp = 0;        // m, ripple height
  double rlinp = 0;        // m, ripple length
  double beta = 0;         // degrees, bed slope
  double rhos = 0;         // kg/m3, sediment density; always the fixed one
  double salin = 0;        // salinity
  double temp = 0;         // degrees C
  double timedr = 0;       // s, read but replaced by the sub-step length
  double aulva = 0;        // Ulva cover, 0..1
};

// Reads the next hydrodynamic data line into line (values that a "/" leaves
// unread keep theirs), passing over the lines that cannot be read, then
// replaces the bed option, grain size and sediment density read by the fixed
// ones of a cohesive bed. False at the end of the file.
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
