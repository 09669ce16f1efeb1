// Lines of the table files held as their values until their text is made,
// perhaps on another thread: a batch of rows, and the formatter that turns
// them into tab-separated lines.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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

// One line as values: integers are held as doubles (exactly), with a mask
// telling which cells they are.
struct RowView {
  int stream = 0;
  int count = 0;
  std::array<std::uint64_t, 2> integers{};  // bit i: cell i is an integer
  const double* values = nullptr;

  bool integer(int i) const { return (integers[i >> 6] >> (i & 63)) & 1; }
};

// Rows of several streams in the order they were added, with room for
// kRowsPerStream rows of each stream. Values are copied in, so the batch
// holds what the run had when the row was added.
class RowBatch {
 public:
  static constexpr int kRowsPerStream = 256;

  RowBatch();

  // A row is begin_row, its values in column order, end_row. After end_row
  // the caller checks full().
  void begin_row(int stream);
  void integer(std::int32_t value) {
    current_.integers[current_.count >> 6] |= std::uint64_t{1} << (current_.count & 63);
    values_[used_values_ + current_.count++] = value;
  }
  void real(double value) { values_[used_values_ + current_.count++] = value; }
  void end_row();

  // No room for one more row of every stream.
  bool full() const { return full_; }
  bool empty() const { return rows_ == 0; }
  void clear();

  int size() const { return rows_; }
  RowView row(int i) const;

 private:
  struct RowHead {
    std::uint8_t stream;
    std::uint8_t count;
    std::uint32_t first_value;
    std::array<std::uint64_t, 2> integers;
  };

  std::unique_ptr<RowHead[]> heads_;
  std::unique_ptr<double[]> values_;
  int rows_ = 0;
  std::size_t used_values_ = 0;
  std::array<int, kMaxStreams> stream_rows_{};
  RowView current_;
  bool full_ = false;
};

// The text of each stream of a batch, built by format_rows.
class StreamTexts {
 public:
  StreamTexts();
  std::string_view text(int stream) const {
    return {begin(stream), static_cast<std::size_t>(ends_[stream] - begin(stream))};
  }

 private:
  friend void format_rows(const RowBatch& batch, StreamTexts& texts);
  // Room before each text for the leading blanks of its first value.
  static constexpr std::size_t kHeadroom = 2;
  static constexpr std::size_t kStreamCapacity =
      kHeadroom + RowBatch::kRowsPerStream * kMaxRowChars;
  char* begin(int stream) const { return buffers_[stream].get() + kHeadroom; }

  std::array<std::unique_ptr<char[]>, kMaxStreams> buffers_;
  std::array<char*, kMaxStreams> ends_{};
};

// The lines of batch, each appended to its stream's text: the free-form text
// of each value without its leading blanks, the values joined by single tabs,
// a line end after each line; the same bytes as free-form text made
// tab-separated. A value with the same bits and kind as the value in the same
// column of the stream's previous line in the batch takes that line's text
// instead of being written again: most columns of a run change seldom.
void format_rows(const RowBatch& batch, StreamTexts& texts);

}  // namespace lumora
