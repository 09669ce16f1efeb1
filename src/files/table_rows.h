// Lines of the table files held as their values until their text is made,
// perhaps on another thread. The lines of one output event (a sub-step's .tab
// line, and its .da1 and .da2 lines where the run writes them) make one row,
// handed over at once. Most columns of a run change seldom, so a row is kept
// as what changed since the row before: the builder compares each row with
// the one before and hands over only the changed values, and the formatter
// copies the text of every unchanged value from the line before of its
// stream. The run's thread thus writes about a third of the bytes it would
// for whole lines, which counts when other cores fill the memory bus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/freeform_write.h"

namespace lumora {

// Most values in one line (output.cpp checks that the lines of the column
// tables fit).
constexpr int kMaxCells = 96;
// Streams of lines: each goes to its own set of files.
constexpr int kMaxStreams = 4;
// Most values in one row, its lines together (a sub-step of the hydrodynamic
// modes has a line of each of the three tables), and most lines: one of each
// stream.
constexpr int kMaxRowCells = 160;
constexpr int kMaxRowLines = kMaxStreams;
static_assert(kMaxRowLines <= 4, "a row shape holds a byte per line in 32 bits");
static_assert(kMaxCells <= 128, "a line's kinds fit two words");
// Longest text of one line: every value at its longest with its tab in
// place of its leading blank, the line end, and the scratch room the real
// writer stores past its text.
constexpr std::size_t kMaxLineChars = kMaxCells * kMaxRealChars + 1 + kRealRoom;

// Cells 0 to 191 of a row as bits.
using CellMask = std::array<std::uint64_t, 3>;

// The lines of a row: byte k of streams is 1 + the stream of line k (0 past
// the last line), byte k of starts its first cell; count the cells of the
// row. The cells of the lines follow one another.
struct RowShape {
  std::uint32_t streams = 0;
  std::uint32_t starts = 0;
  int count = 0;

  bool has_line(int k) const { return k < kMaxRowLines && ((streams >> (8 * k)) & 0xff) != 0; }
  int stream(int k) const { return static_cast<int>((streams >> (8 * k)) & 0xff) - 1; }
  int first(int k) const { return static_cast<int>((starts >> (8 * k)) & 0xff); }
  int end(int k) const { return has_line(k + 1) ? first(k + 1) : count; }
  bool operator==(const RowShape&) const = default;
};

// One row of a batch: its lines, its kinds of value, the cells that may write
// differently from the line before of their stream in the batch (every cell
// of a stream's first line there), and the values of those cells in cell
// order. Integers are held as doubles.
struct RowView {
  RowShape shape;
  CellMask integers{};
  CellMask changed{};
  const double* changed_values = nullptr;

  bool integer(int i) const { return (integers[i >> 6] >> (i & 63)) & 1; }
  bool is_changed(int i) const { return (changed[i >> 6] >> (i & 63)) & 1; }
};

// Whether this processor compares the values of a row four at a time.
bool wide_compare();
// Whether this processor can fetch memory ahead for writing (PREFETCHW).
bool prefetch_for_write();

// Rows in the order they were added, with room for kRows of them.
class RowBatch {
 public:
  static constexpr int kRows = 256;

  RowBatch();
  // A batch in memory of the caller's: kStorageBytes at storage, aligned
  // for a double, which must outlive the batch.
  explicit RowBatch(std::byte* storage);

  // No room for one more row.
  bool full() const { return full_; }
  bool empty() const { return rows_ == 0; }
  void clear();
  // Writes the room for the first rows rows and values values, so that the
  // memory is the process's before the run fills it: filling it then costs
  // no page faults in the run's thread.
  void prepare(int rows, std::size_t values);
  int size_values() const { return static_cast<int>(used_values_); }

  int size() const { return rows_; }
  RowView row(int i) const;

 private:
  friend class RowBuilder;
  struct RowHead {
    std::uint32_t first_value;
    RowShape shape;
    CellMask integers;
    CellMask changed;
  };

  static constexpr std::size_t kHeadsBytes = sizeof(RowHead) * static_cast<std::size_t>(kRows);
  static_assert(kHeadsBytes % alignof(double) == 0, "the values follow the heads aligned");
  static constexpr std::size_t kValueCapacity = static_cast<std::size_t>(kRows) * kMaxRowCells;

 public:
  static constexpr std::size_t kStorageBytes = kHeadsBytes + kValueCapacity * sizeof(double);

 private:
  // One block holds the heads, then the values: one allocation to make and
  // to give back per batch, or none in the caller's memory.
  std::unique_ptr<std::byte[]> owned_;
  RowHead* heads_ = nullptr;
  double* values_ = nullptr;
  int rows_ = 0;
  std::size_t used_values_ = 0;
  bool full_ = false;
};

// Makes the rows of a run one at a time: begin_line for each of its lines
// (the first one starts the row), each followed by its values in column
// order, then end_row into the batch at hand. It keeps the previous row to
// find what changed.
class RowBuilder {
 public:
  // wide: compare and store four cells at a time (the processor must be able
  // to; tests turn it off to check the other way).
  explicit RowBuilder(bool wide = wide_compare()) : wide_(wide) {}

  // Starts a line of stream, which the row must not have yet.
  void begin_line(int stream) {
    if (lines_ == 0) {
      shape_ = {};
      integers_ = {};
    } else {
      end_line();
    }
    shape_.streams |= static_cast<std::uint32_t>(stream + 1) << (8 * lines_);
    shape_.starts |= static_cast<std::uint32_t>(shape_.count) << (8 * lines_);
    ++lines_;
    // The values of a line go by their cell in the line: where the line
    // stands in the row is added once, at its end.
    line_ = row_ + shape_.count;
    line_count_ = 0;
    line_integers_ = {};
  }
  void integer(std::int32_t value) {
    line_integers_[line_count_ >> 6] |= std::uint64_t{1} << (line_count_ & 63);
    real(value);
  }
  void real(double value) { line_[line_count_++] = value; }
  // The values of the next n cells, as n calls of real.
  void reals(const double* values, int n) {
    std::memcpy(line_ + line_count_, values, static_cast<std::size_t>(n) * sizeof(double));
    line_count_ += n;
  }
  // A row has been begun and not ended.
  bool open() const { return lines_ != 0; }
  // Adds the row to batch, which must not be full; false, and the row is
  // dropped, when a value of it is not a finite number (a NaN or an
  // infinity). Only the values that differ from the row before are looked
  // at: the others were when they came.
  [[nodiscard]] bool end_row(RowBatch& batch);

 private:
  // Adds the line being made to the row.
  void end_line();

  // Two rows, the previous one and the one being made.
  std::array<std::array<double, kMaxRowCells>, 2> rows_{};
  int previous_ = 0;  // which of rows_ is the previous row
  RowShape previous_shape_;
  CellMask previous_integers_{};
  double* row_ = rows_[1].data();
  int lines_ = 0;
  RowShape shape_;       // of the lines before the one being made
  CellMask integers_{};  // likewise
  double* line_ = row_;
  int line_count_ = 0;
  std::array<std::uint64_t, 2> line_integers_{};
  bool wide_;
  bool prefetch_ = prefetch_for_write();
};

// The text of each stream of a batch, built by format_rows.
class StreamTexts {
 public:
  StreamTexts();
  // Texts in memory of the caller's: kBytes at buffer, which must outlive
  // the texts.
  explicit StreamTexts(char* buffer);
  std::string_view text(int stream) const {
    return {begin(stream), static_cast<std::size_t>(ends_[stream] - begin(stream))};
  }
  // The lines in the text of stream.
  int lines(int stream) const { return lines_[stream]; }

 private:
  friend void format_rows(const RowBatch& batch, StreamTexts& texts);
  // Room before each text for the leading blanks of its first value.
  static constexpr std::size_t kHeadroom = 2;
  static constexpr std::size_t kStreamCapacity = kHeadroom + RowBatch::kRows * kMaxLineChars;

 public:
  static constexpr std::size_t kBytes = kMaxStreams * kStreamCapacity;

 private:
  char* begin(int stream) const {
    return buffer_ + static_cast<std::size_t>(stream) * kStreamCapacity + kHeadroom;
  }

  std::unique_ptr<char[]> owned_;
  char* buffer_;  // the texts of all streams, one after another
  std::array<char*, kMaxStreams> ends_{};
  std::array<int, kMaxStreams> lines_{};
};

// The lines of batch, each appended to its stream's text: the free-form text
// of each value without its leading blanks, the values joined by single tabs,
// a line end after each line; the same bytes as free-form text made
// tab-separated. An unchanged value takes its text from the line before of
// its stream.
void format_rows(const RowBatch& batch, StreamTexts& texts);

}  // namespace lumora
