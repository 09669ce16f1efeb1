// The output files of a run: base.tab, base.dat and base.txt (base.da1 and
// base.da2 join them in the hydrodynamic modes), their header lines, the line
// of every output event, and the codes of rejected data lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cohesive/bed.h"
#include "cohesive/params.h"
#include "lumora/codes.h"
#include "lumora/output_file.h"
#include "lumora/row_pipeline.h"
#include "lumora/table_rows.h"
#include "varnox-core/blocks.h"
#include "varnox-core/varnox.h"

namespace lumora {

// The values of one .tab/.dat line.
struct CohesiveLine {
  std::int32_t time = 0;   // s from the start of the run
  std::int32_t error = 0;  // first code of the data line
  double tau0eff = 0;      // Pa
  double taucws = 0;       // Pa
  double z = 0;            // m, bed elevation, positive upward
  double zs = 0;           // m, lowering of the surface in the sub-step
  double edrate = 0;       // kg/m2/s, positive for erosion
  double tconc = 0;        // kg/m3
  const Conc* conc = nullptr;
  const Bed* bedcha = nullptr;
  double sscmes = 0;       // kg/m3, measured concentration
};

constexpr int kCohesiveLineValues = 92;

// The streams of table rows, each with its files: the .tab/.dat line, the
// .da1 line and the .da2 line.
enum TableStream : int { kCohesiveStream = 0, kDa1Stream = 1, kDa2Stream = 2 };

// Begins the row of the .tab/.dat line of `line` in rows and adds its
// values; the caller ends the row. An error line (error not 0) shows time 0
// and zeros.
void add_cohesive_values(const CohesiveLine& line, RowBuilder& rows);

// The values of one .da1 line and its .da2 line.
struct CoreLine {
  std::int32_t time = 0;   // s from the start of the run
  std::int32_t error = 0;  // first code of the data line
  const CoreResults* results = nullptr;  // of the last core step
  const Model* model = nullptr;          // its result blocks
  double rhow = 0;                       // kg/m3, water density
  double visc = 0;                       // Pa s, dynamic viscosity
};

constexpr int kDa1LineValues = 18;
constexpr int kDa2LineValues = 27;

// Begin the rows of the .da1 and the .da2 line of `line` in rows and add
// their values; the caller ends each row. A critical error (first code 1 to
// 99) keeps the time and shows integer zeros in place of the values; a
// warning keeps the values.
void add_da1_values(const CoreLine& line, RowBuilder& rows);
void add_da2_values(const CoreLine& line, RowBuilder& rows);

// The .dat column header line, without line end.
std::string dat_header();

// The .txt line of a rejected data line that started on input line
// input_line: its non-zero codes in order.
std::string code_line(int input_line, const ErrList& err);

// The comment line as the first line of the .dat file; in MODE 14 it announces
// the flume correction.
std::string dat_title(const std::string& line1, std::int32_t mode);

// The output file names of a run in the order they are created.
std::vector<std::string> output_file_names(const std::string& base, std::int32_t mode);

// Console message and Stop(1) when one of the output files is the input file
// or the parameter file (an empty name for none): creating it would destroy
// what the run reads.
void check_no_overwrite(const std::vector<std::string>& outputs, const std::string& infile,
                        const std::string& constfile, std::ostream& console);

class Output {
 public:
  // Creates the files named by output_file_names in order and writes their
  // header lines. A file that cannot be created: console message, Stop(1).
  Output(const std::string& base, std::int32_t mode, const std::string& line1,
         std::ostream& console);
  // Writes what the run made (a stop unwinding through it included), then
  // closes the files.
  ~Output();

  // One .tab line and the same .dat line.
  void output1(const CohesiveLine& line);
  // One .da1 line and one .da2 line (hydrodynamic modes), those of the
  // sub-step of the last output1 if it has none yet.
  void output2(const CoreLine& line);
  // The codes of a rejected data line, in the .txt file.
  void write_codes(int input_line, const ErrList& err);

  // The .txt file, where the parameter-file log goes too.
  OutputFile& txt() { return *txt_; }

  // Console message and Stop(1) when a write has failed.
  void check(std::ostream& console) const;
  // Closes every file; console message and Stop(1) when a write or a close failed.
  void close(std::ostream& console);

 private:
  std::vector<std::unique_ptr<OutputFile>> files_;  // in creation order
  OutputFile* tab_ = nullptr;
  OutputFile* dat_ = nullptr;
  OutputFile* txt_ = nullptr;
  OutputFile* da1_ = nullptr;  // hydrodynamic modes only
  OutputFile* da2_ = nullptr;
  // Lines on their way to tab_, dat_, da1_ and da2_. Declared after files_:
  // it finishes writing before they close.
  std::unique_ptr<RowPipeline> rows_;
};

}  // namespace lumora
