#include "lumora/table_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define LUMORA_WIDE_COMPARE 1
#else
#define LUMORA_WIDE_COMPARE 0
#endif

namespace lumora {

namespace {

static_assert(kMaxCells <= 128, "a cell mask has 128 bits");
static_assert(kMaxCells % 4 == 0, "four-at-a-time compares stay within a line's cells");
static_assert(kMaxIntegerChars <= kMaxRealChars, "no integer text is longer than a real's");

// Cells 0 to n - 1 as bits, for every n a line can have.
struct CellsBelow {
  std::array<CellMask, kMaxCells + 1> masks{};
  constexpr CellsBelow() {
    for (int n = 0; n <= kMaxCells; ++n) {
      for (int i = 0; i < n; ++i) masks[n][i >> 6] |= std::uint64_t{1} << (i & 63);
    }
  }
};
constexpr CellsBelow kCellsBelow;

#if LUMORA_WIDE_COMPARE
// differing for the first 4 * kGroups cells, four at a time, with no loop
// to run.
template <int kGroups>
__attribute__((target("avx2"))) inline CellMask groups_differing(const double* a, const double* b) {
  static_assert(4 * kGroups <= kMaxCells && 4 * kGroups <= 128);
  CellMask mask{};
#pragma GCC unroll 32
  for (int g = 0; g < kGroups; ++g) {
    const __m256d x = _mm256_loadu_pd(a + 4 * g);
    const __m256d y = _mm256_loadu_pd(b + 4 * g);
    const auto bits =
        static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_cmp_pd(x, y, _CMP_NEQ_UQ)));
    mask[g / 16] |= bits << (4 * (g % 16));
  }
  return mask;
}

// differing for a whole line of n cells, four at a time: cells past n are
// compared too, up to a third of the most a line can have, so every cell of
// a line must exist (kMaxCells of them).
__attribute__((target("avx2"))) CellMask differing_by_four(const double* a, const double* b,
                                                           int n) {
  static_assert(kMaxCells == 96, "three sizes of compare cover every line");
  if (n > 64) return groups_differing<24>(a, b);
  if (n > 32) return groups_differing<16>(a, b);
  return groups_differing<8>(a, b);
}
#endif

// Bit i set where cells a[i] and b[i] (i < n <= 64) may write differently:
// the values differ, or either is not a number. Equal numbers write alike,
// 0 and -0 included (neither is below zero).
std::uint64_t differing(const double* a, const double* b, int n) {
  std::uint64_t mask = 0;
  int i = 0;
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

// How far ahead of the stores into a batch its memory is fetched for
// writing, in bytes.
constexpr std::uintptr_t kWriteAhead = 512;

// Asks for the cache line at address, to be written soon. A hint only: an
// address outside the process is never touched.
inline void fetch_for_write([[maybe_unused]] std::uintptr_t address) {
#if LUMORA_WIDE_COMPARE
  asm volatile("prefetchw (%0)" : : "r"(address));
#endif
}

// Stores the values of the cells in mask (cells 0 to 63 of line) at out, in
// cell order, and returns the end.
double* store_cells(const double* line, std::uint64_t mask, double* out) {
  for (; mask != 0; mask &= mask - 1) *out++ = line[std::countr_zero(mask)];
  return out;
}

}  // namespace

RowBatch::RowBatch() : RowBatch(new std::byte[kStorageBytes]) {
  owned_.reset(reinterpret_cast<std::byte*>(heads_));
}

RowBatch::RowBatch(std::byte* storage)
    : heads_(reinterpret_cast<RowHead*>(storage)),
      values_(reinterpret_cast<double*>(storage + kHeadsBytes)) {}

void RowBatch::clear() {
  rows_ = 0;
  used_values_ = 0;
  stream_rows_ = {};
  full_ = false;
}

void RowBatch::prepare(int rows, std::size_t values) {
  const std::size_t row_capacity = static_cast<std::size_t>(kMaxStreams) * kRowsPerStream;
  std::memset(static_cast<void*>(heads_), 0,
              std::min(static_cast<std::size_t>(rows), row_capacity) * sizeof(RowHead));
  std::memset(values_, 0, std::min(values, kValueCapacity) * sizeof(double));
}

RowView RowBatch::row(int i) const {
  const RowHead& head = heads_[i];
  return {head.stream, head.count, head.integers, head.changed, values_ + head.first_value};
}

bool wide_compare() {
#if LUMORA_WIDE_COMPARE
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool prefetch_for_write() {
#if LUMORA_WIDE_COMPARE
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_PRFCHW) != 0;
#else
  return false;
#endif
}

void RowBuilder::end_row(RowBatch& batch) {
  const int s = stream_;
  const double* previous = lines_[2 * s + previous_[s]].data();
  double* const first = batch.values_ + batch.used_values_;
  double* out = first;
  CellMask changed{};
  if (batch.stream_rows_[s] == 0) {
    // The first line of the stream in the batch stands alone.
    changed = kCellsBelow.masks[count_];
    std::memcpy(out, line_, static_cast<std::size_t>(count_) * sizeof(double));
    out += count_;
  } else {
    // A cell changes with its value or its kind, within this line (a longer
    // line before leaves kinds past its end); the cells that the line before
    // lacks are all new. Cells past this line's end are compared too, but
    // left out.
    const int common = std::min(count_, previous_count_[s]);
#if LUMORA_WIDE_COMPARE
    if (wide_) changed = differing_by_four(line_, previous, count_);
#endif
    if (!wide_) {
      const int low = std::min(count_, 64);
      changed = {differing(line_, previous, low),
                 differing(line_ + 64, previous + 64, count_ - low)};
    }
    const CellMask& cells = kCellsBelow.masks[count_];
    const CellMask& compared = kCellsBelow.masks[common];
    for (int word = 0; word < 2; ++word) {
      changed[word] =
          (changed[word] | (integers_[word] ^ previous_integers_[s][word]) | ~compared[word]) &
          cells[word];
    }
    out = store_cells(line_, changed[0], out);
    out = store_cells(line_ + 64, changed[1], out);
  }

  batch.heads_[batch.rows_++] = {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(count_),
                                 static_cast<std::uint32_t>(batch.used_values_), integers_,
                                 changed};
  batch.used_values_ += static_cast<std::size_t>(out - first);
  batch.full_ = ++batch.stream_rows_[s] == RowBatch::kRowsPerStream ||
                batch.used_values_ + kMaxCells > RowBatch::kValueCapacity;

  previous_[s] = 1 - previous_[s];
  previous_integers_[s] = integers_;
  previous_count_[s] = count_;

  if (prefetch_) {
    // A formatter on another core last read this memory: claiming it ahead
    // of the stores saves them waiting on that core (the month's run about
    // 8% faster). Four lines of values and two of heads cover a line at
    // its usual number of changes.
    const auto values = reinterpret_cast<std::uintptr_t>(out) + kWriteAhead;
    for (std::uintptr_t line = 0; line < 4; ++line) fetch_for_write(values + 64 * line);
    const auto heads = reinterpret_cast<std::uintptr_t>(batch.heads_ + batch.rows_) + kWriteAhead;
    fetch_for_write(heads);
    fetch_for_write(heads + 64);
  }
}

StreamTexts::StreamTexts() : StreamTexts(new char[kBytes]) { owned_.reset(buffer_); }

StreamTexts::StreamTexts(char* buffer) : buffer_(buffer) {
  for (int s = 0; s < kMaxStreams; ++s) ends_[s] = begin(s);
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

// Where each cell text of a stream's previous line starts (and, after its
// last cell, where its line end is).
struct StreamState {
  std::array<std::array<const char*, kMaxCells + 1>, 2> starts{};
  int previous = 0;  // which of starts is the previous line's
};

char* format_row(const RowView& row, StreamState& state, char* out) {
  const double* value = row.changed_values;
  const auto& previous_starts = state.starts[state.previous];
  auto& starts = state.starts[1 - state.previous];
  int i = 0;
  while (i < row.count) {
    if (row.is_changed(i)) {
      starts[i] = out;
      out = put_cell(out, i == 0, row.integer(i), *value++);
      ++i;
    } else {
      // A run of unchanged cells: one copy of their text, tabs included.
      const int j = next_changed(row.changed, i, row.count);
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
