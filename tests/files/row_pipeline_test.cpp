/*
 * Sends numbered rows through a RowPipeline under several thread plans and compares the files byte
 * for byte with those of a run that starts no threads. The other tests cover when threads start
 * and end, rows added after finish(), an exception that destroys the pipeline, and a device that
 * refuses writes. The pipeline works on bare pointers, so the files are declared before it and
 * outlive it.
 */
#include "files/row_pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scratch_files.h"

namespace lumora {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

using testing_files::TempFolder;

// Three streams as a hydrodynamic run has them: stream 0 to two files, 1
// and 2 to one each. Every row holds its number, so any loss, repeat or
// reordering shows.
struct Files {
  // The order of the names matters: streams() picks the files by index, and run() returns their
  // texts in the same order.
  explicit Files(const std::filesystem::path& folder) {
    for (const char* name : {"a.tab", "a.dat", "a.da1", "a.da2"}) {
      files.push_back(OutputFile::create((folder / name).string()));
    }
  }
  std::vector<std::vector<OutputFile*>> streams() const {
    return {{files[0].get(), files[1].get()}, {files[2].get()}, {files[3].get()}};
  }
  std::vector<std::unique_ptr<OutputFile>> files;
};

// Rows of a line of each stream, as a run's sub-steps.
void add_rows(RowPipeline& pipeline, std::int32_t first, std::int32_t count) {
  for (std::int32_t n = first; n < first + count; ++n) {
    // Seeding with the row number makes the values of row n depend on n alone, so rows added in
    // two calls equal those added in one.
    std::mt19937_64 random(static_cast<std::uint64_t>(n));
    RowBuilder& rows = pipeline.rows();
    for (int stream = 0; stream < 3; ++stream) {
      rows.begin_line(stream);
      rows.integer(n);
      for (int i = 0; i < 10 * (stream + 1); ++i) {
        // Every third value is 0. The shift leaves 53 random bits, which a double holds exactly,
        // and the scale grows with i: below 2^-6 at i = 1, below 2^22 at i = 29.
        rows.real(i % 3 == 0 ? 0.0 : std::ldexp(static_cast<double>(random() >> 11), -60 + i));
      }
    }
    // One end_row() closes the lines of all three streams together, so a row here is one line in
    // each file.
    EXPECT_TRUE(pipeline.end_row());
  }
}

std::vector<std::string> run(RowPipeline::Plan plan, std::int32_t rows) {
  TempFolder folder;
  {
    // The inner block destroys the pipeline and then the files before anything is read back, so no
    // text is still in a buffer.
    Files files(folder.path());
    RowPipeline pipeline(files.streams(), plan);
    add_rows(pipeline, 0, rows);
    pipeline.finish();
  }
  std::vector<std::string> texts;
  for (const char* name : {"a.tab", "a.dat", "a.da1", "a.da2"}) {
    texts.push_back(read_file(folder.path() / name));
  }
  return texts;
}

TEST(RowPipeline, ThreadsWriteTheSameBytesAsTheRunsOwnThread) {
  // Five full batches and a part of one, so finish() has to write out a batch that never filled.
  const std::int32_t rows = 5 * RowBatch::kRows + 17;
  const std::vector<std::string> inline_texts = run({}, rows);
  EXPECT_EQ(inline_texts[0], inline_texts[1]);
  // The run without threads is the yardstick, so its own line count is checked first; a loss
  // common to all plans would not show otherwise.
  EXPECT_EQ(std::count(inline_texts[2].begin(), inline_texts[2].end(), '\n'), rows);
  for (const RowPipeline::Plan plan :
       {RowPipeline::Plan{1, 1}, RowPipeline::Plan{2, 2}, RowPipeline::Plan{3, 4}}) {
    EXPECT_EQ(run(plan, rows), inline_texts) << plan.formatters << " " << plan.writers;
  }
}

TEST(RowPipeline, PlansThreadsOnlyWithMoreThanOneCore) {
  EXPECT_EQ(RowPipeline::plan_for(1).formatters, 0);
  EXPECT_GE(RowPipeline::plan_for(2).formatters, 1);
  EXPECT_GE(RowPipeline::plan_for(2).writers, 1);
  EXPECT_GE(RowPipeline::usable_cores(), 1);
}

// A short run (the most common in tests and calibration by hand) starts no
// threads at all.
TEST(RowPipeline, StartsItsThreadsWhenTheFirstBatchIsFull) {
  TempFolder folder;
  Files files(folder.path());
  RowPipeline pipeline(files.streams(), {2, 2});
  add_rows(pipeline, 0, RowBatch::kRows - 1);
  EXPECT_FALSE(pipeline.threaded());
  // This one row fills the batch.
  add_rows(pipeline, RowBatch::kRows - 1, 1);
  EXPECT_TRUE(pipeline.threaded());
  pipeline.finish();
  EXPECT_FALSE(pipeline.threaded());
}

// A stop unwinds through the run: the rows made before it are in the files,
// and so is the row it left open.
TEST(RowPipeline, AStopStillWritesEveryRowAddedBeforeIt) {
  TempFolder folder;
  const std::int32_t rows = 2 * RowBatch::kRows + 5;
  std::string expected;
  {
    Files files(folder.path());
    try {
      // Declared inside the try block, so the throw destroys the pipeline while the files outside
      // still exist. Its destructor has to write what is pending.
      RowPipeline pipeline(files.streams(), {2, 2});
      add_rows(pipeline, 0, rows);
      // The line is left without end_row(), yet "-7" and a line end are expected in stream 0.
      // Stream 2 has nothing open and ends with the last full row.
      pipeline.rows().begin_line(0);
      pipeline.rows().integer(-7);
      throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
  }
  const std::vector<std::string> whole = run({}, rows);
  EXPECT_EQ(read_file(folder.path() / "a.tab"), whole[0] + "-7\n");
  EXPECT_EQ(read_file(folder.path() / "a.da2"), whole[3]);
}

// After finish() the pipeline goes on in the run's thread.
TEST(RowPipeline, RowsAfterFinishAreWrittenAtTheNextFinish) {
  TempFolder folder;
  {
    Files files(folder.path());
    RowPipeline pipeline(files.streams(), {1, 2});
    // The split at 300 must leave no trace: the files have to equal those of 600 rows added in one
    // go.
    add_rows(pipeline, 0, 300);
    pipeline.finish();
    EXPECT_FALSE(pipeline.threaded());
    add_rows(pipeline, 300, 300);
    pipeline.finish();
  }
  const std::vector<std::string> whole = run({}, 600);
  EXPECT_EQ(read_file(folder.path() / "a.dat"), whole[1]);
  EXPECT_EQ(read_file(folder.path() / "a.da1"), whole[2]);
}

// /dev/full can be opened, but writes to it fail as if the disk were full.
TEST(RowPipeline, AFailedWriteShowsOnItsFileOnly) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempFolder folder;
  std::unique_ptr<OutputFile> full = OutputFile::create("/dev/full");
  std::unique_ptr<OutputFile> good = OutputFile::create((folder.path() / "good").string());
  ASSERT_NE(full, nullptr);
  {
    RowPipeline pipeline({{full.get()}, {good.get()}}, {2, 2});
    for (int n = 0; n < 20000; ++n) {  // more than the file's buffer
      for (int stream = 0; stream < 2; ++stream) {
        pipeline.rows().begin_line(stream);
        for (int i = 0; i < 20; ++i) pipeline.rows().real(n + 0.25 * i);
        // end_row() stays true after the device has failed: the error is kept by the file and does
        // not stop the run or the other stream.
        EXPECT_TRUE(pipeline.end_row());
      }
    }
    pipeline.finish();
  }
  EXPECT_TRUE(full->failed());
  EXPECT_FALSE(good->failed());
  // Closed before the read, so that the count covers all lines.
  EXPECT_TRUE(good->close());
  const std::string text = read_file(folder.path() / "good");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20000);
}

}  // namespace
}  // namespace lumora
