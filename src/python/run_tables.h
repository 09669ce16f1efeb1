// The lines of a run kept for Python, as the run makes them and without the
// GIL: each table a chunk of lines at a time (nothing grows by copying),
// turned at the end into one block of its real columns and one of its integer
// columns, column by column, which numpy takes over and pandas frames without
// a copy. Optionally keeps only one line in so many, or one a given number of
// seconds, and, on the interpreter's main thread, lets Ctrl-C stop the run.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lumora/lumora.h"

namespace lumora::python {

// One table (.tab, .da1 or .da2) of a run.
class TableStore {
 public:
  explicit TableStore(std::span<const Column> columns);
  // values: one line, in column order.
  void add(const std::vector<double>& values);
  // Moves the lines into the column blocks and frees the chunks. No Python
  // call: runs without the GIL.
  void finish();
  // (reals, integers): numpy arrays of (columns of that type, lines), float64
  // and int32, owning the blocks. With the GIL.
  pybind11::tuple arrays();

 private:
  static constexpr std::size_t kChunkLines = 4096;
  std::vector<bool> integer_;  // by column
  std::size_t columns_;
  std::size_t lines_ = 0;
  std::vector<std::unique_ptr<double[]>> chunks_;  // kChunkLines lines each, row by row
  // Not set to zero before they are filled: their pages take memory only as
  // the chunks they come from are freed, so the run needs little more than
  // the blocks at any time.
  std::unique_ptr<double[]> reals_;
  std::unique_ptr<std::int32_t[]> integers_;
};

// Which lines of a run are kept.
struct Keep {
  std::int64_t every_lines = 1;    // one simulated line in so many
  std::int64_t every_seconds = 0;  // when above 0: one line a period of that many s
  bool poll_signals = false;       // the caller is the interpreter's main thread
};

class RunTables : public Sink {
 public:
  explicit RunTables(Keep keep);
  void line(const CohesiveLine& line, const CoreLine* core) override;
  void rejected(int input_line, const ErrList& codes) override;
  // The reader's notes stand among the code lines, as in the program's .txt.
  void note(const InputNote& note) override { code_lines_.push_back(note.text); }

  // finish() without the GIL, then arrays() with it: (tab, da1, da2, code
  // lines), da1 and da2 None for a stress mode.
  void finish();
  pybind11::tuple arrays(bool hydrodynamic);

 private:
  bool kept(const CohesiveLine& line);
  // Every kPollLines lines on the main thread: Python's signal handlers run,
  // and one that raises (Ctrl-C: KeyboardInterrupt) stops the run.
  void poll();

  static constexpr int kPollLines = 2048;  // about 3 ms of a run
  Keep keep_;
  TableStore tab_;
  TableStore da1_;
  TableStore da2_;
  std::vector<std::string> code_lines_;
  std::int64_t simulated_ = 0;
  std::int64_t next_time_ = 0;  // s, the time from which the next line is kept
  int since_poll_ = 0;
};

}  // namespace lumora::python
