#include "lumora/table_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/freeform_write.h"

namespace lumora {

namespace {

constexpr std::size_t kValueCapacity =
    static_cast<std::size_t>(kMaxStreams) * RowBatch::kRowsPerStream * kMaxCells;

static_assert(kMaxCells <= 128, "two words of integer flags per row");
static_assert(kMaxIntegerChars <= kMaxRealChars, "no integer text is longer than a real's");

}  // namespace

RowBatch::RowBatch()
    : heads_(new RowHead[static_cast<std::size_t>(kMaxStreams) * kRowsPerStream]),
      values_(new double[kValueCapacity]) {}

void RowBatch::begin_row(int stream) {
  current_.stream = stream;
  current_.count = 0;
  current_.integers = {};
}

void RowBatch::end_row() {
  heads_[rows_++] = {static_cast<std::uint8_t>(current_.stream),
                     static_cast<std::uint8_t>(current_.count),
                     static_cast<std::uint32_t>(used_values_), current_.integers};
  used_values_ += static_cast<std::size_t>(current_.count);
  full_ = ++stream_rows_[current_.stream] == kRowsPerStream ||
          used_values_ + kMaxCells > kValueCapacity;
}

void RowBatch::clear() {
  rows_ = 0;
  used_values_ = 0;
  stream_rows_ = {};
  full_ = false;
}

RowView RowBatch::row(int i) const {
  const RowHead& head = heads_[i];
  return {head.stream, head.count, head.integers, values_.get() + head.first_value};
}

StreamTexts::StreamTexts() {
  for (int s = 0; s < kMaxStreams; ++s) {
    buffers_[s].reset(new char[kStreamCapacity]);
    ends_[s] = begin(s);
  }
}

namespace {

// Writes cell i of row at out: a tab unless it is the first cell, then the
// value's free-form text without its leading blanks. The blanks land on the
// two characters before the text, which are put back.
char* put_cell(char* out, const RowView& row, int i) {
  const double value = row.values[i];
  const bool first = i == 0;
  char* const text = first ? out : out + 1;
  const char saved[2] = {text[-2], text[-1]};
  char* end;
  if (row.integer(i)) {
    end = append_integer(text - 1, static_cast<std::int32_t>(value));
  } else {
    // append_real writes "-" for a value below 0, else a second blank.
    end = append_real(text - (value < 0 ? 1 : 2), value);
  }
  text[-2] = saved[0];
  text[-1] = saved[1];
  if (!first) *out = '\t';
  return end;
}

bool same_cell(const RowView& a, const RowView& b, int i) {
  return std::bit_cast<std::uint64_t>(a.values[i]) == std::bit_cast<std::uint64_t>(b.values[i]) &&
         a.integer(i) == b.integer(i);
}

// What a stream's previous line left: its values and where each of its cell
// texts starts (and, after the last, where its line end is).
struct StreamState {
  bool has_previous = false;
  RowView previous;
  std::array<std::array<const char*, kMaxCells + 1>, 2> starts{};
  int previous_starts = 0;  // which of starts is the previous line's
};

char* format_row(const RowView& row, StreamState& state, char* out) {
  const int shared = state.has_previous ? std::min(row.count, state.previous.count) : 0;
  const auto& previous_starts = state.starts[state.previous_starts];
  auto& starts = state.starts[1 - state.previous_starts];
  int i = 0;
  while (i < row.count) {
    if (i < shared && same_cell(row, state.previous, i)) {
      // A run of unchanged cells: one copy of their text, tabs included.
      int j = i + 1;
      while (j < shared && same_cell(row, state.previous, j)) ++j;
      const char* from = previous_starts[i];
      const auto length = static_cast<std::size_t>(previous_starts[j] - from);
      for (int k = i; k < j; ++k) starts[k] = out + (previous_starts[k] - from);
      std::memcpy(out, from, length);
      out += length;
      i = j;
    } else {
      starts[i] = out;
      out = put_cell(out, row, i);
      ++i;
    }
  }
  starts[row.count] = out;
  *out++ = '\n';
  state.previous_starts = 1 - state.previous_starts;
  state.previous = row;
  state.has_previous = true;
  return out;
}

}  // namespace

void format_rows(const RowBatch& batch, StreamTexts& texts) {
  std::array<StreamState, kMaxStreams> states;
  for (int s = 0; s < kMaxStreams; ++s) texts.ends_[s] = texts.begin(s);
  for (int r = 0; r < batch.size(); ++r) {
    const RowView row = batch.row(r);
    texts.ends_[row.stream] = format_row(row, states[row.stream], texts.ends_[row.stream]);
  }
}

}  // namespace lumora
