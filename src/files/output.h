// The output files of a run: base.tab, base.dat and base.txt (base.da1 and
// base.da2 join them in the hydrodynamic modes), their header lines, the line
// of every output event, and the codes of rejected data lines.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "files/row_pipeline.h"
#include "files/table_rows.h"
#include "lumora/lumora.h"

namespace lumora {

constexpr int kCohesiveLineValues = kCohesiveValues;

// The streams of table rows, each with its files: the .tab/.dat line, the
// .da1 line and the .da2 line.
enum TableStream : int { kCohesiveStream = 0, kDa1Stream = 1, kDa2Stream = 2 };

// Begins the row of the .tab/.dat line of `line` in rows and adds its
// values; the caller ends the row. An error line (error not 0) shows time 0
// and zeros.
void add_cohesive_values(const CohesiveLine& line, RowBuilder& rows);

constexpr int kDa1LineValues = kDa1Values;
constexpr int kDa2LineValues = kDa2Values;

// Begin the rows of the .da1 and the .da2 line of `line` in rows and add
// their values; the caller ends each row. A critical error (first code 1 to
// 99) keeps the time and shows integer zeros in place of the values; a
// warning keeps the values.
void add_da1_values(const CoreLine& line, RowBuilder& rows);
void add_da2_values(const CoreLine& line, RowBuilder& rows);

// The output file names of a run in the order they are created.
std::vector<std::string> output_file_names(const std::string& base, std::int32_t mode);

// Error when one of the output files is the input file or the parameter file
// (an empty name for none): creating it would destroy what the run reads.
void check_no_overwrite(const std::vector<std::string>& outputs, const std::string& infile,
                        const std::string& constfile);

// Opens the files `names` for a run, in order, without changing any of them
// until all are open; then empties them. The first one (the .tab file) is
// locked for as long as it stays open: a second run on the same files stops
// at once, having touched nothing (where the file system cannot lock, the
// run goes on without the lock). A file that cannot be opened: Error, and
// the files this call created are removed again.
std::vector<std::unique_ptr<OutputFile>> open_output_files(const std::vector<std::string>& names);

// The files of a run as the sink of its simulation.
class Output : public Sink {
 public:
  // Opens the files named by output_file_names (see open_output_files) and
  // writes their header lines. A file that cannot be created: Error.
  Output(const std::string& base, std::int32_t mode, const std::string& line1);
  // Writes what the run made (a stop unwinding through it included), cuts
  // the files back as close() does, then closes them.
  ~Output() override;

  // One .tab line and the same .dat line, then the .da1 and .da2 lines of
  // the sub-step in the hydrodynamic modes. The simulation hands over only
  // lines of finite numbers; one that is not is refused (std::logic_error),
  // so that no table ever holds the text of an infinity or a NaN.
  void line(const CohesiveLine& line, const CoreLine* core) override;
  // The codes of a rejected data line, in the .txt file.
  void rejected(int input_line, const ErrList& codes) override;
  // A line of the reader's notes, in the .txt file.
  void note(const InputNote& note) override;
  // Whether the .txt file holds a note.
  bool noted() const { return noted_; }

  // The .txt file, where the parameter-file log goes too.
  OutputFile& txt() { return *txt_; }

  // A write has failed (seen at the batch after it, or sooner).
  bool failed() const { return any_failed_.load(std::memory_order_relaxed); }
  // Writes every line made so far and closes every file; Error when a write
  // or a close failed. After a failed write each table file is first cut
  // back to the last sub-step that all of them hold complete, and the .txt
  // file to its last complete line.
  void close();

 private:
  // Writes what is made and cuts the files back when a write failed.
  void finish_files();

  std::vector<std::unique_ptr<OutputFile>> files_;  // in creation order
  OutputFile* tab_ = nullptr;
  OutputFile* dat_ = nullptr;
  OutputFile* txt_ = nullptr;
  OutputFile* da1_ = nullptr;  // hydrodynamic modes only
  OutputFile* da2_ = nullptr;
  bool closed_ = false;
  // Set by any file whose write fails; read after every sub-step, on a cache
  // line of its own.
  alignas(OutputFile::kCacheLine) std::atomic<bool> any_failed_ = false;
  bool noted_ = false;
  // Lines on their way to tab_, dat_, da1_ and da2_. Declared after files_:
  // it finishes writing before they close.
  std::unique_ptr<RowPipeline> rows_;
};

}  // namespace lumora
