#include "files/table_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text/freeform_write.h"
#include "text/lines.h"

namespace lumora {
namespace {

struct Cell {
  bool integer;
  double value;
};
using Row = std::vector<Cell>;

// The line the slow way: free-form text in a 2000-character buffer, made
// tab-separated by linetab, cut at lastch.
std::string reference_line(const Row& row) {
  FreeformWriter writer(FreeformWriter::Target::buffer, 2000);
  for (const Cell& cell : row) {
    if (cell.integer) {
      writer.integer(static_cast<std::int32_t>(cell.value));
    } else {
      writer.real(cell.value);
    }
  }
  std::string buffer = writer.finish();
  linetab(buffer);
  buffer.resize(static_cast<std::size_t>(lastch(buffer)));
  return buffer + "\n";
}

// The ways a builder can compare and store the cells of a line: one at a
// time, and four at a time where this processor can.
std::vector<bool> builder_kinds() {
  if (wide_compare()) return {false, true};
  return {false};
}

// One line of the row being made.
void add_line(RowBuilder& builder, int stream, const Row& row) {
  builder.begin_line(stream);
  for (const Cell& cell : row) {
    if (cell.integer) {
      builder.integer(static_cast<std::int32_t>(cell.value));
    } else {
      builder.real(cell.value);
    }
  }
}

// A row of one line.
void add(RowBuilder& builder, RowBatch& batch, int stream, const Row& row) {
  add_line(builder, stream, row);
  EXPECT_TRUE(builder.end_row(batch));
}

TEST(FormatRows, WritesEachRowAsTabSeparatedFreeFormText) {
  RowBuilder builder;
  RowBatch batch;
  add(builder, batch, 0, {{true, 60}, {true, 0}, {false, 0.5}, {false, -2.25}, {false, 0.0}});
  add(builder, batch, 0, {{false, 1e-05}, {true, -7}, {false, 123456789}});
  add(builder, batch, 1, {{false, -0.001}});
  add(builder, batch, 0, {{true, 120}, {true, 0}, {false, 0.5}, {false, -2.25}, {false, 0.0}});
  StreamTexts texts;
  format_rows(batch, texts);
  EXPECT_EQ(texts.text(0),
            "60\t0\t0.5\t-2.25\t0.\n"
            "1.E-005\t-7\t123456789.\n"
            "120\t0\t0.5\t-2.25\t0.\n");
  EXPECT_EQ(texts.text(1), "-0.001\n");
  EXPECT_EQ(texts.text(2), "");
}

// A column keeps its text only for an equal value of the same kind: 0 and
// -0 are equal and write alike; the integer 5 and the real 5 differ in kind;
// a row may be shorter or longer than the one before.
TEST(FormatRows, ReusesAColumnOnlyForAnEqualValueOfTheSameKind) {
  const std::vector<Row> rows = {
      {{true, 5}, {false, 5}, {false, 0.0}, {false, 1.5}, {false, 2.5}},
      {{false, 5}, {true, 5}, {false, -0.0}, {false, 1.5}, {false, 2.5}},
      {{false, 5}, {true, 5}},
      {{false, 5}, {true, 5}, {false, 1.5}, {false, 1.5}, {true, -3}},
      {{false, 5}, {true, 5}, {false, 1.5}, {false, 1.5}, {true, -3}},
      {{false, -5}, {true, 5}, {false, 1.5}, {false, -2.5}, {true, -3}},
  };
  for (const bool wide : builder_kinds()) {
    RowBuilder builder(wide);
    RowBatch batch;
    std::string expected;
    for (const Row& row : rows) {
      add(builder, batch, 2, row);
      expected += reference_line(row);
    }
    StreamTexts texts;
    format_rows(batch, texts);
    EXPECT_EQ(texts.text(2), expected) << "four at a time: " << wide;
  }
}

// A row with a value that is not a finite number is refused and left out,
// whether the value is new or stands where the row before had it; the next
// row is compared with the last one kept.
TEST(RowBuilder, RefusesARowThatIsNotAllFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Row kept = {{true, 60}, {false, 0.5}, {false, 2.5}, {false, 1e300}};
  const Row next = {{true, 120}, {false, 0.5}, {false, 2.5}, {false, 1e300}};
  for (const bool wide : builder_kinds()) {
    for (const double bad : {nan, -nan, inf, -inf}) {
      for (const std::size_t at : {std::size_t{1}, std::size_t{3}}) {
        RowBuilder builder(wide);
        RowBatch batch;
        add(builder, batch, 0, kept);
        Row refused = kept;
        refused[at].value = bad;
        add_line(builder, 0, refused);
        EXPECT_FALSE(builder.end_row(batch)) << bad << " in cell " << at;
        EXPECT_FALSE(builder.open());
        add(builder, batch, 0, next);
        EXPECT_EQ(batch.size(), 2);
        StreamTexts texts;
        format_rows(batch, texts);
        EXPECT_EQ(texts.text(0), reference_line(kept) + reference_line(next));
      }
    }
  }
}

// Rows like a run's: most columns unchanged from line to line, some zero,
// a few new each time, every kind of real text, rows of the lines of several
// streams that now and then stand in other places or alone, and a batch
// filled to the brim.
class FormatRowsBy : public testing::TestWithParam<bool> {};

TEST_P(FormatRowsBy, MatchesTheSlowWayOnRowsThatChangeLittle) {
  if (GetParam() && !wide_compare()) GTEST_SKIP() << "no four-at-a-time compare here";
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> log_magnitude(-16, 12);
  std::uniform_int_distribution<int> percent(0, 99);
  auto fresh_value = [&]() -> Cell {
    const int kind = percent(random);
    if (kind < 10) return {true, static_cast<double>(static_cast<std::int32_t>(random()))};
    if (kind < 30) return {false, 0.0};
    if (kind < 32) return {false, std::numeric_limits<double>::max()};
    const double magnitude = std::pow(10.0, log_magnitude(random));
    return {false, (random() & 1) ? -magnitude : magnitude};
  };
  std::vector<Row> previous(kMaxStreams);
  std::vector<std::string> expected(kMaxStreams);
  RowBuilder builder(GetParam());  // one for all batches, as a run has
  RowBatch batch;
  StreamTexts texts;
  for (int round = 0; round < 3; ++round) {
    batch.clear();
    for (std::string& text : expected) text.clear();
    for (std::int64_t n = 0; !batch.full(); ++n) {
      // Mostly a line of streams 0, 1 and 2 in one row, as a run's
      // sub-steps; now and then other streams, in another order, alone.
      std::vector<int> streams = {0, 1, 2};
      if (percent(random) < 20) {
        streams = {0, 1, 2, 3};
        std::shuffle(streams.begin(), streams.end(), random);
        streams.resize(1 + random() % kMaxStreams);
      }
      for (const int stream : streams) {
        Row& row = previous[stream];
        const std::size_t most = std::min<std::size_t>(kMaxCells, kMaxRowCells / streams.size());
        const std::size_t count = n % 97 == 0 ? 1 + random() % most : std::min(row.size(), most);
        row.resize(count == 0 ? 1 : count, Cell{false, 0.0});
        for (Cell& cell : row) {
          if (percent(random) < 15) cell = fresh_value();
        }
        add_line(builder, stream, row);
        expected[stream] += reference_line(row);
      }
      EXPECT_TRUE(builder.end_row(batch));
    }
    format_rows(batch, texts);
    for (int s = 0; s < kMaxStreams; ++s) {
      EXPECT_EQ(texts.text(s), expected[s]) << "round " << round << ", stream " << s;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(OneOrFourCellsAtATime, FormatRowsBy, testing::Bool());

TEST(RowBatch, IsFullWhenAStreamHasItsRows) {
  RowBuilder builder;
  RowBatch batch;
  EXPECT_TRUE(batch.empty());
  for (int i = 0; i < RowBatch::kRows; ++i) {
    EXPECT_FALSE(batch.full());
    add(builder, batch, 1, {{true, 1}});
  }
  EXPECT_TRUE(batch.full());
  EXPECT_EQ(batch.size(), RowBatch::kRows);
  batch.clear();
  EXPECT_TRUE(batch.empty());
  EXPECT_FALSE(batch.full());
}

}  // namespace
}  // namespace lumora
