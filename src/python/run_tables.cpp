/*
 * Collects the lines a simulation hands to its sink and turns them into numpy arrays. A line
 * passes the signal poll, then the thinning rule, then lands as a row in chunked stores; finish()
 * turns the rows into column blocks, and arrays() gives those blocks away. So the order is all
 * lines, one finish(), one arrays().
 */
#include "python/run_tables.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <utility>

#include "files/output_lines.h"

namespace py = pybind11;

namespace lumora::python {

TableStore::TableStore(std::span<const Column> columns) : columns_(columns.size()) {
  for (const Column& c : columns) integer_.push_back(c.integer);
}

void TableStore::add(const std::vector<double>& values) {
  const std::size_t at = lines_ % kChunkLines;
  if (at == 0) chunks_.push_back(std::make_unique_for_overwrite<double[]>(kChunkLines * columns_));
  std::copy(values.begin(), values.end(), chunks_.back().get() + at * columns_);
  ++lines_;
}

// With 5000 lines, chunk 1 has first 4096 and count 904, and its second real column starts at 5000
// + 4096 in reals_.
void TableStore::finish() {
  const auto integer_columns =
      static_cast<std::size_t>(std::count(integer_.begin(), integer_.end(), true));
  reals_ = std::make_unique_for_overwrite<double[]>((columns_ - integer_columns) * lines_);
  integers_ = std::make_unique_for_overwrite<std::int32_t[]>(integer_columns * lines_);
  for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk) {
    const std::size_t first = chunk * kChunkLines;
    const std::size_t count = std::min(kChunkLines, lines_ - first);
    const double* rows = chunks_[chunk].get();
    std::size_t real = 0;
    std::size_t whole = 0;
    for (std::size_t c = 0; c < columns_; ++c) {
      if (integer_[c]) {
        std::int32_t* out = integers_.get() + whole++ * lines_ + first;
        for (std::size_t i = 0; i < count; ++i) {
          // The cast drops any fraction, and the value must fit 32 bits.
          out[i] = static_cast<std::int32_t>(rows[i * columns_ + c]);
        }
      } else {
        double* out = reals_.get() + real++ * lines_ + first;
        for (std::size_t i = 0; i < count; ++i) out[i] = rows[i * columns_ + c];
      }
    }
    chunks_[chunk].reset();  // as the blocks fill, the chunks go
  }
  chunks_.clear();
}

namespace {

// A block of `rows` columns of `lines` values, owned by the array.
template <typename T>
py::array owned(std::unique_ptr<T[]>& block, std::size_t rows, std::size_t lines) {
  // Given a base object, numpy uses the block without copying; the capsule frees it when the last
  // reference goes.
  T* given = block.release();
  py::capsule owner(given, [](void* p) { delete[] static_cast<T*>(p); });
  const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(rows),
                                          static_cast<py::ssize_t>(lines)};
  return py::array_t<T>(shape, given, owner);
}

}  // namespace

py::tuple TableStore::arrays() {
  const auto integer_columns =
      static_cast<std::size_t>(std::count(integer_.begin(), integer_.end(), true));
  py::array reals = owned(reals_, columns_ - integer_columns, lines_);
  py::array integers = owned(integers_, integer_columns, lines_);
  return py::make_tuple(reals, integers);
}

RunTables::RunTables(Keep keep)
    : keep_(keep), tab_(table_columns()), da1_(da1_columns()), da2_(da2_columns()) {}

// Rejected lines return before either counter moves, so they don't shift the thinning. With a
// period of 60, a line at 120 sets next_time_ to 180, and one at 150 is dropped.
bool RunTables::kept(const CohesiveLine& line) {
  if (line.error != 0) return true;  // a rejected line is always shown
  if (keep_.every_seconds > 0) {
    if (line.time < next_time_) return false;
    next_time_ = (line.time / keep_.every_seconds + 1) * keep_.every_seconds;
    return true;
  }
  return simulated_++ % keep_.every_lines == 0;
}

void RunTables::poll() {
  if (!keep_.poll_signals || ++since_poll_ < kPollLines) return;
  since_poll_ = 0;
  py::gil_scoped_acquire locked;
  // Thrown while the GIL is still held, which taking over the pending Python exception needs.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

void RunTables::line(const CohesiveLine& line, const CoreLine* core) {
  // Polled before the thinning, so dropped lines count too and a sparsely kept run still reacts.
  poll();
  if (!kept(line)) return;
  tab_.add(cohesive_values(line));
  if (core != nullptr) {
    da1_.add(da1_values(*core));
    da2_.add(da2_values(*core));
  }
}

void RunTables::rejected(int input_line, const ErrList& codes) {
  code_lines_.push_back(code_line(input_line, codes));
}

void RunTables::finish() {
  tab_.finish();
  da1_.finish();
  da2_.finish();
}

py::tuple RunTables::arrays(bool hydrodynamic) {
  py::object da1 = py::none(), da2 = py::none();
  if (hydrodynamic) {
    da1 = da1_.arrays();
    da2 = da2_.arrays();
  }
  return py::make_tuple(tab_.arrays(), da1, da2, code_lines_);
}

}  // namespace lumora::python
