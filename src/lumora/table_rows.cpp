#include "lumora/table_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LUMORA_WIDE_COMPARE 1
#else
#define LUMORA_WIDE_COMPARE 0
#endif

namespace lumora {

namespace {

constexpr std::size_t kValueCapacity =
    static_cast<std::size_t>(kMaxStreams) * RowBatch::kRowsPerStream * kMaxCells;

static_assert(kMaxCells <= 128, "a cell mask has 128 bits");
static_assert(kMaxIntegerChars <= kMaxRealChars, "no integer text is longer than a real's");

// Cells first to last - 1 as bits.
CellMask cells_between(int first, int last) {
  CellMask mask{};
  for (int word = 0; word < 2; ++word) {
    const int low = std::clamp(first - 64 * word, 0, 64);
    const int high = std::clamp(last - 64 * word, 0, 64);
    if (high > low) {
      const std::uint64_t below_high =
          high == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << high) - 1;
      mask[word] = below_high & ~((std::uint64_t{1} << low) - 1);
    }
  }
  return mask;
}

#if LUMORA_WIDE_COMPARE
// The cells of differing four at a time, up to the last multiple of four.
__attribute__((target("avx2"))) std::uint64_t differing_by_four(const double* a, const double* b,
                                                               int n) {
  std::uint64_t mask = 0;
  for (int i = 0; i + 4 <= n; i += 4) {
    const __m256d x = _mm256_loadu_pd(a + i);
    const __m256d y = _mm256_loadu_pd(b + i);
    mask |= static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_cmp_pd(x, y, _CMP_NEQ_UQ))) << i;
  }
  return mask;
}
#endif

// Bit i set where cells a[i] and b[i] (i < n <= 64) may write differently:
// the values differ, or either is not a number. Equal numbers write alike,
// 0 and -0 included (neither is below zero).
std::uint64_t differing(const double* a, const double* b, int n, bool wide) {
  std::uint64_t mask = 0;
  int i = 0;
#if LUMORA_WIDE_COMPARE
  if (wide) {
    mask = differing_by_four(a, b, n);
    i = n & ~3;
  }
#else
  (void)wide;
#endif
#if defined(__SSE2__)
  for (; i + 2 <= n; i += 2) {
    const __m128d x = _mm_loadu_pd(a + i);
    const __m128d y = _mm_loadu_pd(b + i);
    mask |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpneq_pd(x, y))) << i;
  }
#endif
  for (; i < n; ++i) mask |= static_cast<std::uint64_t>(!(a[i] == b[i])) << i;
  return mask;
}

// The cells of row that may write differently from previous, the line
// before it in its stream: differing values, a change of kind, and every
// cell that previous lacks.
CellMask changed_cells(const RowView& row, const RowView& previous, bool wide) {
  const int common = std::min(row.count, previous.count);
  const int low = std::min(common, 64);
  CellMask changed = {differing(row.values, previous.values, low, wide),
                      differing(row.values + 64, previous.values + 64, common - low, wide)};
  for (int word = 0; word < 2; ++word) {
    changed[word] |= row.integers[word] ^ previous.integers[word];
  }
  if (common < row.count) {
    const CellMask longer = cells_between(common, row.count);
    for (int word = 0; word < 2; ++word) changed[word] |= longer[word];
  }
  return changed;
}

}  // namespace

RowBatch::RowBatch()
    : heads_(new RowHead[static_cast<std::size_t>(kMaxStreams) * kRowsPerStream]),
      values_(new double[kValueCapacity]) {}

void RowBatch::clear() {
  rows_ = 0;
  used_values_ = 0;
  stream_rows_ = {};
  full_ = false;
}

void RowBatch::prepare(int rows, std::size_t values) {
  const std::size_t row_capacity = static_cast<std::size_t>(kMaxStreams) * kRowsPerStream;
  std::memset(static_cast<void*>(heads_.get()), 0,
              std::min(static_cast<std::size_t>(rows), row_capacity) * sizeof(RowHead));
  std::memset(values_.get(), 0, std::min(values, kValueCapacity) * sizeof(double));
}

RowView RowBatch::row(int i) const {
  const RowHead& head = heads_[i];
  return {head.stream, head.count, head.integers, values_.get() + head.first_value};
}

bool wide_compare() {
#if LUMORA_WIDE_COMPARE
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

void RowBuilder::end_row(RowBatch& batch) {
  // The whole line goes to the batch: comparing it with the line before is
  // left to the formatter, off the run's thread.
  std::memcpy(batch.values_.get() + batch.used_values_, line_.data(),
              static_cast<std::size_t>(count_) * sizeof(double));
  batch.heads_[batch.rows_++] = {static_cast<std::uint8_t>(stream_),
                                 static_cast<std::uint8_t>(count_),
                                 static_cast<std::uint32_t>(batch.used_values_), integers_};
  batch.used_values_ += static_cast<std::size_t>(count_);
  batch.full_ = ++batch.stream_rows_[stream_] == RowBatch::kRowsPerStream ||
                batch.used_values_ + kMaxCells > kValueCapacity;
}

StreamTexts::StreamTexts() {
  for (int s = 0; s < kMaxStreams; ++s) {
    buffers_[s].reset(new char[kStreamCapacity]);
    ends_[s] = begin(s);
  }
}

namespace {

// Writes a cell at out: a tab unless it is the first cell of its line, then
// the value's free-form text without its leading blanks.
char* put_cell(char* out, bool first, bool integer, double value) {
  if (!first) *out++ = '\t';
  if (!integer) return append_real_trimmed(out, value);
  // The integer's one blank lands on the character before, which is put back.
  const char before = out[-1];
  char* const end = append_integer(out - 1, static_cast<std::int32_t>(value));
  out[-1] = before;
  return end;
}

// The first changed cell from i on, or count.
int next_changed(const CellMask& changed, int i, int count) {
  if (i < 64) {
    const std::uint64_t bits = changed[0] & (~std::uint64_t{0} << i);
    if (bits != 0) return std::min(count, std::countr_zero(bits));
    i = 64;
  }
  const std::uint64_t bits = changed[1] & (~std::uint64_t{0} << (i - 64));
  return bits != 0 ? std::min(count, 64 + std::countr_zero(bits)) : count;
}

// A stream's previous line in the batch, and where each of its cell texts
// starts (and, after its last cell, where its line end is).
struct StreamState {
  RowView line;
  bool has_line = false;
  std::array<std::array<const char*, kMaxCells + 1>, 2> starts{};
  int previous = 0;  // which of starts is the previous line's
};

char* format_row(const RowView& row, const CellMask& changed, StreamState& state, char* out) {
  const auto& previous_starts = state.starts[state.previous];
  auto& starts = state.starts[1 - state.previous];
  int i = 0;
  while (i < row.count) {
    if ((changed[i >> 6] >> (i & 63)) & 1) {
      starts[i] = out;
      out = put_cell(out, i == 0, row.integer(i), row.values[i]);
      ++i;
    } else {
      // A run of unchanged cells: one copy of their text, tabs included.
      const int j = next_changed(changed, i, row.count);
      const char* from = previous_starts[i];
      const std::ptrdiff_t shift = out - from;
      for (int k = i; k < j; ++k) starts[k] = previous_starts[k] + shift;
      const auto length = static_cast<std::size_t>(previous_starts[j] - from);
      std::memcpy(out, from, length);
      out += length;
      i = j;
    }
  }
  starts[row.count] = out;
  *out++ = '\n';
  state.previous = 1 - state.previous;
  state.line = row;
  state.has_line = true;
  return out;
}

}  // namespace

void format_rows(const RowBatch& batch, StreamTexts& texts) {
  const bool wide = wide_compare();
  std::array<StreamState, kMaxStreams> states;
  for (int s = 0; s < kMaxStreams; ++s) texts.ends_[s] = texts.begin(s);
  for (int r = 0; r < batch.size(); ++r) {
    const RowView row = batch.row(r);
    StreamState& state = states[row.stream];
    // The first line of a stream in the batch stands alone.
    const CellMask changed = state.has_line ? changed_cells(row, state.line, wide)
                                            : cells_between(0, row.count);
    texts.ends_[row.stream] = format_row(row, changed, state, texts.ends_[row.stream]);
  }
}

}  // namespace lumora
