#include "files/table_rows.h"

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

constexpr int kMaskWords = static_cast<int>(std::tuple_size_v<CellMask>);
static_assert(kMaxRowCells <= 64 * kMaskWords, "a cell mask holds a row");
static_assert(kMaxCells <= kMaxRowCells && kMaxCells < 256 && kMaxRowCells < 256,
              "cell counts and starts fit a byte");
// Compares run over blocks of 32 cells, two to a mask word.
constexpr int kBlock = 32;
static_assert(kMaxRowCells % kBlock == 0, "block compares stay within a row's cells");
static_assert(kMaxIntegerChars <= kMaxRealChars, "no integer text is longer than a real's");

// Cells 0 to n - 1 as bits, for every n a row can have.
struct CellsBelow {
  std::array<CellMask, kMaxRowCells + 1> masks{};
  constexpr CellsBelow() {
    for (int n = 0; n <= kMaxRowCells; ++n) {
      for (int i = 0; i < n; ++i) masks[n][i >> 6] |= std::uint64_t{1} << (i & 63);
    }
  }
};
constexpr CellsBelow kCellsBelow;

// Cells first to end - 1 as bits.
CellMask cells_between(int first, int end) {
  const CellMask& below_end = kCellsBelow.masks[end];
  const CellMask& below_first = kCellsBelow.masks[first];
  CellMask mask{};
  for (int word = 0; word < kMaskWords; ++word) mask[word] = below_end[word] & ~below_first[word];
  return mask;
}

#if LUMORA_WIDE_COMPARE
// Bit i set where cells a[i] and b[i] of a block of 32 may write
// differently, four at a time with no loop to run.
__attribute__((target("avx2"))) inline std::uint64_t block_differing(const double* a,
                                                                     const double* b) {
  std::uint64_t bits = 0;
#pragma GCC unroll 8
  for (int g = 0; g < kBlock / 4; ++g) {
    const __m256d x = _mm256_loadu_pd(a + 4 * g);
    const __m256d y = _mm256_loadu_pd(b + 4 * g);
    bits |= static_cast<std::uint64_t>(_mm256_movemask_pd(_mm256_cmp_pd(x, y, _CMP_NEQ_UQ)))
            << (4 * g);
  }
  return bits;
}

// differing for a whole row of n cells, a block of 32 at a time: cells past
// n are compared too, up to the end of their block, so every cell of a row
// must exist (kMaxRowCells of them).
__attribute__((target("avx2"))) CellMask differing_by_four(const double* a, const double* b,
                                                           int n) {
  CellMask mask{};
  for (int block = 0; block * kBlock < n; ++block) {
    mask[block / 2] |= block_differing(a + kBlock * block, b + kBlock * block)
                       << (kBlock * (block % 2));
  }
  return mask;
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

// A double is not finite when its exponent bits are all ones; adding one to
// the lowest exponent bit then carries into the sign bit, which no finite
// value reaches. The carries of values ORed together have that bit set when
// one of them is not finite.
constexpr std::uint64_t kExponent = 0x7ff0000000000000;
constexpr std::uint64_t kExponentUnit = 0x0010000000000000;
constexpr std::uint64_t kNotFinite = 0x8000000000000000;

inline std::uint64_t carry(double value) {
  return (std::bit_cast<std::uint64_t>(value) & kExponent) + kExponentUnit;
}

// Stores the values of the cells in mask (cells 0 to 63 of line) at out, in
// cell order; returns the end of what it stored, and ORs their carries into
// carries (a few integer steps beside each store: nearly free).
double* store_cells(const double* line, std::uint64_t mask, double* out, std::uint64_t& carries) {
  for (; mask != 0; mask &= mask - 1) {
    const double value = line[std::countr_zero(mask)];
    carries |= carry(value);
    *out++ = value;
  }
  return out;
}

std::uint64_t carries_of(const double* values, int n) {
  std::uint64_t carries = 0;
  for (int i = 0; i < n; ++i) carries |= carry(values[i]);
  return carries;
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
  full_ = false;
}

void RowBatch::prepare(int rows, std::size_t values) {
  std::memset(
      static_cast<void*>(heads_), 0,
      std::min(static_cast<std::size_t>(rows), static_cast<std::size_t>(kRows)) * sizeof(RowHead));
  std::memset(values_, 0, std::min(values, kValueCapacity) * sizeof(double));
}

RowView RowBatch::row(int i) const {
  const RowHead& head = heads_[i];
  return {head.shape, head.integers, head.changed, values_ + head.first_value};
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

namespace {

// The cells of a row of shape that have a cell of their line before to
// compare with, the row before having shape before (not the same): a line
// compares with the one before of its stream only where that one stood in
// the same place in the row before, within the cells both have (a longer
// line before leaves kinds past its end).
CellMask comparable_cells(const RowShape& shape, const RowShape& before) {
  CellMask mask{};
  for (int k = 0; shape.has_line(k) && before.has_line(k); ++k) {
    if (shape.stream(k) != before.stream(k) || shape.first(k) != before.first(k)) continue;
    const CellMask both = cells_between(shape.first(k), std::min(shape.end(k), before.end(k)));
    for (int word = 0; word < kMaskWords; ++word) mask[word] |= both[word];
  }
  return mask;
}

}  // namespace

void RowBuilder::end_line() {
  const int start = shape_.count;
  for (int word = 0; word < 2; ++word) {
    const std::uint64_t bits = line_integers_[word];
    if (bits == 0) continue;
    const int at = start + 64 * word;
    integers_[at >> 6] |= bits << (at & 63);
    if ((at & 63) != 0 && (at >> 6) + 1 < kMaskWords) {
      integers_[(at >> 6) + 1] |= bits >> (64 - (at & 63));
    }
  }
  shape_.count = start + line_count_;
}

bool RowBuilder::end_row(RowBatch& batch) {
  end_line();
  const int count = shape_.count;
  const double* previous = rows_[previous_].data();
  double* const first = batch.values_ + batch.used_values_;
  double* out = first;
  CellMask changed{};
  std::uint64_t carries = 0;
  if (batch.rows_ == 0) {
    // The first row of the batch stands alone.
    changed = kCellsBelow.masks[count];
    std::memcpy(out, row_, static_cast<std::size_t>(count) * sizeof(double));
    out += count;
    carries = carries_of(row_, count);
  } else {
    // A cell changes with its value or its kind, and where it has no cell of
    // its line before to compare with. Cells past this row's end are
    // compared too, but left out.
#if LUMORA_WIDE_COMPARE
    if (wide_) changed = differing_by_four(row_, previous, count);
#endif
    if (!wide_) {
      for (int word = 0; word * 64 < count; ++word) {
        changed[word] =
            differing(row_ + 64 * word, previous + 64 * word, std::min(count - 64 * word, 64));
      }
    }
    const CellMask& cells = kCellsBelow.masks[count];
    // A row like the one before, the usual case, compares all its cells.
    const CellMask compared =
        shape_ == previous_shape_ ? cells : comparable_cells(shape_, previous_shape_);
    for (int word = 0; word < kMaskWords; ++word) {
      changed[word] =
          (changed[word] | (integers_[word] ^ previous_integers_[word]) | ~compared[word]) &
          cells[word];
      out = store_cells(row_ + 64 * word, changed[word], out, carries);
    }
  }
  // A NaN differs even from itself, so a value that did not change was
  // finite in the row before.
  if ((carries & kNotFinite) != 0) {
    lines_ = 0;  // dropped: the row before stays the one to compare with
    return false;
  }

  RowBatch::RowHead& head = batch.heads_[batch.rows_++];
  head.first_value = static_cast<std::uint32_t>(batch.used_values_);
  head.shape = shape_;
  head.integers = integers_;
  head.changed = changed;
  batch.used_values_ += static_cast<std::size_t>(out - first);
  batch.full_ = batch.rows_ == RowBatch::kRows ||
                batch.used_values_ + kMaxRowCells > RowBatch::kValueCapacity;

  previous_ = 1 - previous_;
  row_ = rows_[1 - previous_].data();
  previous_shape_ = shape_;
  previous_integers_ = integers_;
  lines_ = 0;

  if (prefetch_) {
    // A formatter on another core last read this memory: claiming it ahead
    // of the stores saves them waiting on that core (the month's run about
    // 8% faster). Four lines of values and one of heads cover a row at its
    // usual number of changes.
    const auto values = reinterpret_cast<std::uintptr_t>(out) + kWriteAhead;
    for (std::uintptr_t line = 0; line < 4; ++line) fetch_for_write(values + 64 * line);
    fetch_for_write(reinterpret_cast<std::uintptr_t>(batch.heads_ + batch.rows_) + kWriteAhead);
  }
  return true;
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

// The first changed cell of a row from i on, or end.
int next_changed(const CellMask& changed, int i, int end) {
  for (int word = i >> 6; word < kMaskWords && 64 * word < end; ++word) {
    std::uint64_t bits = changed[word];
    if (word == i >> 6) bits &= ~std::uint64_t{0} << (i & 63);
    if (bits != 0) return std::min(end, 64 * word + std::countr_zero(bits));
  }
  return end;
}

// Where each cell text of a stream's previous line starts (and, after its
// last cell, where its line end is).
struct StreamState {
  std::array<std::array<const char*, kMaxCells + 1>, 2> starts{};
  int previous = 0;  // which of starts is the previous line's
};

// The line of count cells from cell first of row; value: the first changed
// value of the line, on return the first after it.
char* format_line(const RowView& row, int first, int count, const double*& value,
                  StreamState& state, char* out) {
  const auto& previous_starts = state.starts[state.previous];
  auto& starts = state.starts[1 - state.previous];
  int j = 0;  // cell of the line
  while (j < count) {
    if (row.is_changed(first + j)) {
      starts[j] = out;
      out = put_cell(out, j == 0, row.integer(first + j), *value++);
      ++j;
    } else {
      // A run of unchanged cells: one copy of their text, tabs included.
      const int k = next_changed(row.changed, first + j, first + count) - first;
      const char* from = previous_starts[j];
      const std::ptrdiff_t shift = out - from;
      for (int m = j; m < k; ++m) starts[m] = previous_starts[m] + shift;
      const auto length = static_cast<std::size_t>(previous_starts[k] - from);
      std::memcpy(out, from, length);
      out += length;
      j = k;
    }
  }
  starts[count] = out;
  *out++ = '\n';
  state.previous = 1 - state.previous;
  return out;
}

}  // namespace

void format_rows(const RowBatch& batch, StreamTexts& texts) {
  std::array<StreamState, kMaxStreams> states;
  for (int s = 0; s < kMaxStreams; ++s) texts.ends_[s] = texts.begin(s);
  texts.lines_.fill(0);
  for (int r = 0; r < batch.size(); ++r) {
    const RowView row = batch.row(r);
    const double* value = row.changed_values;
    for (int k = 0; row.shape.has_line(k); ++k) {
      const int s = row.shape.stream(k);
      const int first = row.shape.first(k);
      texts.ends_[s] =
          format_line(row, first, row.shape.end(k) - first, value, states[s], texts.ends_[s]);
      ++texts.lines_[s];
    }
  }
}

}  // namespace lumora
