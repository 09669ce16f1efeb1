// Lines of the table files held as their values until their text is made,
// perhaps on another thread. Most columns of a run change seldom, so a line
// is kept as what changed since the previous line of its stream: the builder
// compares each line with the one before and hands over only the changed
// values, and the formatter copies the text of every unchanged value from the
// line before. The run's thread thus writes about a third of the bytes it
// would for whole lines, which counts when other cores fill the memory bus.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "text/freeform_write.h"

namespace lumora {

// Most values in one line (the .tab/.dat line has 92).
constexpr int kMaxCells = 96;
// Streams of lines: each goes to its own set of files.
constexpr int kMaxStreams = 4;
// Longest text of one line: every value at its longest with its tab in
// place of its leading blank, the line end, and the scratch room the real
// writer stores past its text.
constexpr std::size_t kMaxRowChars = kMaxCells * kMaxRealChars + 1 + kRealRoom;

// Cells 0 to 127 as bits.
using CellMask = std::array<std::uint64_t, 2>;

// One line of a batch: its kinds of value, the cells that may write
// differently from the previous line of its stream in the batch (every cell
// for the first), and the values of those cells in cell order. Integers are
// held as doubles.
struct RowView {
  int stream = 0;
  int count = 0;
  CellMask integers{};
  CellMask changed{};
  const double* changed_values = nullptr;

  bool integer(int i) const { return (integers[i >> 6] >> (i & 63)) & 1; }
  bool is_changed(int i) const { return (changed[i >> 6] >> (i & 63)) & 1; }
};

// Whether this processor compares the values of a line four at a time.
bool wide_compare();
// Whether this processor can fetch memory ahead for writing (PREFETCHW).
bool prefetch_for_write();

// Lines of several streams in the order they were added, with room for
// kRowsPerStream lines of each stream.
class RowBatch {
 public:
  static constexpr int kRowsPerStream = 256;

  RowBatch();
  // A batch in memory of the caller's: kStorageBytes at storage, aligned
  // for a double, which must outlive the batch.
  explicit RowBatch(std::byte* storage);

  // No room for one more line of every stream.
  bool full() const { return full_; }
  bool empty() const { return rows_ == 0; }
  void clear();
  // Writes the room for the first rows lines and values values, so that the
  // memory is the process's before the run fills it: filling it then costs
  // no page faults in the run's thread.
  void prepare(int rows, std::size_t values);
  int size_values() const { return static_cast<int>(used_values_); }

  int size() const { return rows_; }
  RowView row(int i) const;

 private:
  friend class RowBuilder;
  struct RowHead {
    std::uint8_t stream;
    std::uint8_t count;
    std::uint32_t first_value;
    CellMask integers;
    CellMask changed;
  };

  static constexpr std::size_t kHeadsBytes =
      sizeof(RowHead) * static_cast<std::size_t>(kMaxStreams) * kRowsPerStream;
  static_assert(kHeadsBytes % alignof(double) == 0, "the values follow the heads aligned");
  static constexpr std::size_t kValueCapacity =
      static_cast<std::size_t>(kMaxStreams) * kRowsPerStream * kMaxCells;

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
  std::array<int, kMaxStreams> stream_rows_{};
  bool full_ = false;
};

// Makes the lines of a run one at a time: begin_row, the values in column
// order, then end_row into the batch at hand. It keeps the previous line of
// each stream to find what changed.
class RowBuilder {
 public:
  // wide: compare and store four cells at a time (the processor must be able
  // to; tests turn it off to check the other way).
  explicit RowBuilder(bool wide = wide_compare()) : wide_(wide) {}

  void begin_row(int stream) {
    stream_ = stream;
    count_ = 0;
    integers_ = {};
    line_ = lines_[2 * stream + 1 - previous_[stream]].data();
  }
  void integer(std::int32_t value) {
    integers_[count_ >> 6] |= std::uint64_t{1} << (count_ & 63);
    real(value);
  }
  void real(double value) { line_[count_++] = value; }
  // The values of the next n cells, as n calls of real.
  void reals(const double* values, int n) {
    std::memcpy(line_ + count_, values, static_cast<std::size_t>(n) * sizeof(double));
    count_ += n;
  }
  // Adds the line to batch, which must not be full.
  void end_row(RowBatch& batch);

 private:
  // Per stream two lines, the previous one and the one being made.
  std::array<std::array<double, kMaxCells>, 2 * kMaxStreams> lines_{};
  std::array<int, kMaxStreams> previous_{};  // which of a stream's two lines is the previous
  std::array<CellMask, kMaxStreams> previous_integers_{};
  std::array<int, kMaxStreams> previous_count_{};
  double* line_ = lines_[1].data();
  int stream_ = 0;
  int count_ = 0;
  CellMask integers_{};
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

 private:
  friend void format_rows(const RowBatch& batch, StreamTexts& texts);
  // Room before each text for the leading blanks of its first value.
  static constexpr std::size_t kHeadroom = 2;
  static constexpr std::size_t kStreamCapacity =
      kHeadroom + RowBatch::kRowsPerStream * kMaxRowChars;

 public:
  static constexpr std::size_t kBytes = kMaxStreams * kStreamCapacity;

 private:
  char* begin(int stream) const {
    return buffer_ + static_cast<std::size_t>(stream) * kStreamCapacity + kHeadroom;
  }

  std::unique_ptr<char[]> owned_;
  char* buffer_;  // the texts of all streams, one after another
  std::array<char*, kMaxStreams> ends_{};
};

// The lines of batch, each appended to its stream's text: the free-form text
// of each value without its leading blanks, the values joined by single tabs,
// a line end after each line; the same bytes as free-form text made
// tab-separated. An unchanged value takes its text from the line before.
void format_rows(const RowBatch& batch, StreamTexts& texts);

}  // namespace lumora
