// Where a simulation's lines go: the values of each line of results, the
// codes of a rejected data line, and the sinks of the library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lumora/case.h"

namespace lumora {

constexpr int kErrCount = 20;  // codes kept per data line
// The codes of one data line, in the order the checks found them, then zeros.
// The first one decides: 0 is a valid line, -1 the end of the input file.
using ErrList = std::array<std::int32_t, kErrCount>;

// The text of a code as a 140-character blank-padded buffer; all blanks for a
// code without text. Warnings 101 to 105 have a second part from position 76.
std::string errtext(std::int32_t code);

// The values of one .tab/.dat line. An error line (error not 0) is written as
// time 0 and zeros after its code.
struct CohesiveLine {
  std::int32_t time = 0;   // s from the start of the run
  std::int32_t error = 0;  // first code of the data line
  double tau0eff = 0;      // Pa, effective bed stress
  double taucws = 0;       // Pa, bed shear stress
  double z = 0;            // m, bed elevation, positive upward
  double zs = 0;           // m, lowering of the surface in the sub-step
  double edrate = 0;       // kg/m2/s, positive for erosion
  double tconc = 0;        // kg/m3, total concentration
  Conc conc{};             // kg/m3 per class
  BedProfile bedcha;       // the bed profile
  double sscmes = 0;       // kg/m3, measured concentration
};

// The values of one .da1 line and its .da2 line (hydrodynamic modes): the
// wave-current boundary layer of the last sub-step and the water. The columns
// the model does not work out have no field: the column tables read them 0.
struct CoreLine {
  std::int32_t time = 0;   // s from the start of the run
  std::int32_t error = 0;  // first code of the data line
  // .da1
  double ub = 0;       // m/s, bottom wave orbital velocity
  double fcw = 0;      // bottom (skin) friction factor
  double ua = 0;       // m/s, current used in the bottom stress
  double u100 = 0;     // m/s, current at 1 m
  double ustcws = 0;   // m/s, combined skin-friction shear velocity
  double ustcw = 0;    // m/s, combined total shear velocity
  double z0 = 0;       // m, bed roughness length
  double rheight = 0;  // m, ripple height
  double rlength = 0;  // m, ripple length
  double sedm = 0;     // kg/s/m, suspended transport
  double seddir = 0;   // degrees, the current direction
  // .da2
  double ab = 0;       // m, excursion amplitude of the bottom wave orbit
  double wl = 0;       // m, wave length at the water depth
  double z0c = 0;      // m, apparent roughness length seen by the current
  double phib = 0;     // rad, wave-current angle in the boundary layer
  double phi100 = 0;   // rad, wave-current angle at 1 m, 0..pi/2
  double deltacw = 0;  // m, height of the wave-current boundary layer
  double ustcs = 0;    // m/s, current skin-friction shear velocity
  double ustws = 0;    // m/s, wave skin-friction shear velocity
  double ustcwse = 0;  // m/s, effective combined skin-friction shear velocity
  double ustcwsb = 0;  // m/s, transport-related combined shear velocity
  double ustc = 0;     // m/s, total current shear velocity
  double ustw = 0;     // m/s, total wave shear velocity
  double rplcoef = 0;  // ripple coefficient
  double rhow = 0;     // kg/m3, water density
  double visc = 0;     // Pa s, dynamic viscosity
};

// Where a simulation's lines go.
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
  // Whether this sink reads the bed profile of a line, and the boundary-layer
  // values of a core line. One that does not gets lines without current
  // values there, and the simulation saves copying them on every sub-step
  // (most of the cost of handing a line over).
  bool reads_bed() const { return reads_bed_; }
  bool reads_core() const { return reads_core_; }

 protected:
  Sink() = default;
  Sink(bool reads_bed, bool reads_core) : reads_bed_(reads_bed), reads_core_(reads_core) {}

 private:
  bool reads_bed_ = true;
  bool reads_core_ = true;
};

// Keeps every line as doubles in the order of the columns of its table.
class MemorySink : public Sink {
 public:
  void line(const CohesiveLine& line, const CoreLine* core) override;
  void rejected(int input_line, const ErrList& codes) override;

  // One row per .tab line (the kCohesiveValues values of lumora/columns.h;
  // time, codes and counts as doubles).
  const std::vector<std::vector<double>>& rows() const { return rows_; }
  // One row per .da1 and .da2 line (hydrodynamic modes; kDa1Values and
  // kDa2Values values).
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
  CountingSink() : Sink(false, false) {}
  void line(const CohesiveLine& line, const CoreLine* core) override;
  void rejected(int input_line, const ErrList& codes) override;

  std::int64_t lines() const { return lines_; }         // .tab lines
  std::int64_t error_lines() const { return errors_; }  // of them, error lines
  std::int64_t rejected() const { return rejected_; }   // rejected data lines

 private:
  std::int64_t lines_ = 0, errors_ = 0, rejected_ = 0;
};

}  // namespace lumora
