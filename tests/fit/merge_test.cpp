// Shards run as processes of their own and merged give what one fit on one
// machine gives: the same rows in the store and the same files, for each
// sampling method, with and without a polish, whatever the number of shards
// and threads. A merge of a set of shards that is not whole, or not of this
// study, writes nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

#include "program.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Every row of a table of the store, ordered, each value as exact text.
std::string rows(const fs::path& db, const std::string& table) {
  // Failures are not reported here: a store that cannot be opened, or a table that is not there,
  // gives an empty string, so a caller that compares two results must also check that there is
  // something in them.
  sqlite3* handle = nullptr;
  std::string out;
  // Read-only, so a missing file is an error rather than a new empty database, and looking at a
  // store cannot change it.
  if (sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    // Sorting by the first column makes the text independent of the order in which the rows were
    // inserted, which may differ between a merged store and one written by a single fit. The table
    // name is joined in because SQL parameters cannot stand for identifiers.
    const std::string sql = "SELECT * FROM " + table + " ORDER BY 1";
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &select, nullptr) == SQLITE_OK) {
      while (sqlite3_step(select) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(select); ++c) {
          char cell[40];
          if (sqlite3_column_type(select, c) == SQLITE_FLOAT) {
            // 17 significant digits tell any two different doubles apart (0.1 becomes
            // 0.10000000000000001), so equal text means equal numbers and not merely close ones.
            std::snprintf(cell, sizeof cell, "%.17g", sqlite3_column_double(select, c));
            out += cell;
          } else if (sqlite3_column_type(select, c) != SQLITE_NULL) {
            // Integers and text come through SQLite's own conversion to text. A NULL is kept out
            // of this branch because its text is a null pointer, which must not be appended to a
            // string; it leaves an empty cell between its tabs.
            out += reinterpret_cast<const char*>(sqlite3_column_text(select, c));
          }
          out += '\t';
        }
        out += '\n';
      }
    }
    // Finalizing a null statement does nothing, so this also serves when the prepare failed. It
    // has to come before the close, which refuses while a statement is still open.
    sqlite3_finalize(select);
  }
  sqlite3_close(handle);
  return out;
}

const char* const kResultFiles[] = {"twin.runs.tsv", "twin.best.cst", "twin.sensitivity.tsv",
                                    "twin.fit.svg"};

// For each case one folder gets an unsplit fit and another the same study run shard by shard and
// then merged; the two stores and the result files must then agree exactly.
TEST(Merge, ShardsMergedGiveTheResultsOfOneFit) {
  // The shard counts run from 2 to 5 and the threads from 1 to 3, while the unsplit fit uses 2
  // threads throughout, so the cases with 1 or 3 also show that the thread count leaves no mark on
  // the results.
  const struct {
    const char* method;
    int shards;
    int threads;
  } cases[] = {
      {"name = \"lhs\"\nruns = 24\nseed = 2\npolish = \"sbplx\"\npolish_runs = 12\n", 3, 2},
      {"name = \"lhs\"\nruns = 24\nseed = 3\n", 2, 1},
      {"name = \"morris\"\nruns = 5\nseed = 4\n", 4, 2},
      {"name = \"morris\"\nruns = 4\nseed = 5\npolish = \"bobyqa\"\npolish_runs = 10\n", 2, 1},
      {"name = \"sobol\"\nruns = 8\nseed = 6\n", 3, 1},
      {"name = \"sobol\"\nruns = 4\nseed = 7\npolish = \"neldermead\"\npolish_runs = 10\n", 5, 3},
      {"name = \"grid\"\nruns = 5\n", 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const testing_files::TempFolder whole_scratch;
    const fs::path whole = whole_scratch.path();
    const testing_files::TempFolder split_scratch;
    const fs::path split = split_scratch.path();
    const std::string method = std::string("[method]\n") + c.method;
    write_twin(whole, 0.02, method);
    write_twin(split, 0.02, method);
    const std::string threads = std::to_string(c.threads);
    ASSERT_EQ(run_program(whole, {"fit.toml", "--threads", "2", "--quiet"}).status, 0);

    std::vector<std::string> merge = {"merge", "fit.toml"};
    // Counting down gives the merge its stores last shard first, such as 3, 2, 1 for three shards,
    // so it cannot rely on their order on the command line.
    for (int i = c.shards; i >= 1; --i) {  // in any order
      const std::string shard = std::to_string(i) + "/" + std::to_string(c.shards);
      const Ran ran = run_program(split, {"fit.toml", "--shard", shard, "--threads", threads});
      ASSERT_EQ(ran.status, 0) << ran.err;
      EXPECT_EQ(ran.err, "");
      // The name has to match the one the shard run chose for its store, for example
      // twin.shard-2-of-3.sqlite.
      merge.push_back("twin.shard-" + std::to_string(i) + "-of-" + std::to_string(c.shards) +
                      ".sqlite");
    }
    // Checked before the merge, since the merge is what writes this file into the folder.
    EXPECT_FALSE(fs::exists(split / "twin.runs.tsv")) << "a shard writes its store only";
    merge.insert(merge.end(), {"--threads", threads});
    const Ran merged = run_program(split, merge);
    ASSERT_EQ(merged.status, 0) << merged.err;

    EXPECT_EQ(rows(split / "twin.fit.sqlite", "runs"), rows(whole / "twin.fit.sqlite", "runs"));
    EXPECT_EQ(rows(split / "twin.fit.sqlite", "study"), rows(whole / "twin.fit.sqlite", "study"));
    // Two failed reads would both be empty and compare equal; demanding over 1000 characters shows
    // that real rows were compared.
    EXPECT_GT(rows(whole / "twin.fit.sqlite", "runs").size(), 1000u);
    for (const char* file : kResultFiles) {
      // Presence is compared rather than required: a file that a method does not produce must be
      // absent from both folders.
      EXPECT_EQ(fs::exists(split / file), fs::exists(whole / file)) << file;
      EXPECT_EQ(read_text(split / file), read_text(whole / file)) << file;
    }
    fs::remove_all(whole);
    fs::remove_all(split);
  }
}

// Deletes the last run of a store, as a task stopped before its end leaves it.
void drop_last_run(const fs::path& db) {
  sqlite3* handle = nullptr;
  // A failed assertion returns from this helper only; the calling test carries on, marked as
  // failed.
  ASSERT_EQ(sqlite3_open(db.string().c_str(), &handle), SQLITE_OK);
  // One call removes one run, the one with the highest id. On an empty table max(id) is NULL,
  // which matches no row, so nothing is deleted.
  EXPECT_EQ(sqlite3_exec(handle, "DELETE FROM runs WHERE id = (SELECT max(id) FROM runs)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(handle);
}

TEST(Merge, AnIncompleteOrForeignSetOfShardsIsRefusedAndNothingWritten) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const testing_files::TempFolder other_scratch;
  const fs::path other = other_scratch.path();
  const std::string method = "[method]\nname = \"lhs\"\nruns = 9\nseed = 2\n";
  write_twin(folder, 0.02, method);
  write_twin(other, 0.02, "[method]\nname = \"lhs\"\nruns = 9\nseed = 3\n");
  // A complete split into three, plus one shard of a split of the same study into two, for the
  // case that mixes the two splits.
  for (const char* shard : {"1/3", "2/3", "3/3", "1/2"}) {
    ASSERT_EQ(run_program(folder, {"fit.toml", "--shard", shard, "--quiet"}).status, 0) << shard;
  }
  // The other study differs in its seed alone, so its shard 2 of 3 has the same file name and
  // shard number as the right one and only the study it belongs to can give it away.
  ASSERT_EQ(run_program(other, {"fit.toml", "--shard", "2/3", "--quiet"}).status, 0);
  ASSERT_EQ(run_program(other, {"fit.toml", "--quiet"}).status, 0);
  // A copy is cut short so that the complete shard 3 stays usable in the other cases. Nine runs
  // over three shards are 3 each, and losing one gives the "2 of 3 runs" of the message.
  fs::copy_file(folder / "twin.shard-3-of-3.sqlite", folder / "unfinished.sqlite");
  drop_last_run(folder / "unfinished.sqlite");
  const std::string foreign = (other / "twin.shard-2-of-3.sqlite").string();
  const std::string whole = (other / "twin.fit.sqlite").string();

  // Each message is the whole of the error output, compared exactly, so a second complaint or a
  // missing one fails the case too.
  const struct {
    std::vector<std::string> stores;
    std::string message;
  } cases[] = {
      {{"twin.shard-1-of-3.sqlite", "twin.shard-3-of-3.sqlite"},
       "lumora-fit merge: shard 2 of 3 is missing\n"},
      {{"twin.shard-2-of-3.sqlite"},
       "lumora-fit merge: shard 1 of 3 is missing\nlumora-fit merge: shard 3 of 3 is missing\n"},
      {{"twin.shard-1-of-3.sqlite", "twin.shard-2-of-3.sqlite", "twin.shard-3-of-3.sqlite",
        "twin.shard-2-of-3.sqlite"},
       "lumora-fit merge: shard 2 of 3 is given twice (twin.shard-2-of-3.sqlite, "
       "twin.shard-2-of-3.sqlite)\n"},
      {{"twin.shard-1-of-3.sqlite", "twin.shard-2-of-3.sqlite", "unfinished.sqlite"},
       "lumora-fit merge: shard 3 of 3 is unfinished: 2 of 3 runs in unfinished.sqlite (run it "
       "again: it resumes)\n"},
      {{"twin.shard-1-of-3.sqlite", foreign, "twin.shard-3-of-3.sqlite"},
       "lumora-fit merge: " + foreign +
           " holds the runs of another study (or of other input files) than fit.toml\n"},
      {{whole}, "lumora-fit merge: " + whole + " is the store of a whole fit, not of a shard\n"},
      {{"twin.shard-1-of-3.sqlite", "twin.shard-1-of-2.sqlite"},
       "lumora-fit merge: twin.shard-1-of-2.sqlite is shard 1 of 2 but twin.shard-1-of-3.sqlite "
       "is shard 1 of 3: the stores come from splits into different numbers of shards\n"},
      {{"twin.shard-1-of-3.sqlite", "nowhere.sqlite"}, "nowhere.sqlite: no such store\n"},
      {{"fit.toml"}, "fit.toml is not the store of a fit\n"},
      {{}, "lumora-fit merge: name the stores of the shards (BASE.shard-I-of-N.sqlite)\n"},
  };
  // Taken once the setup is done and compared after every case, so a refused merge that leaves a
  // file behind is caught at the case that left it.
  const std::vector<std::string> before = listing(folder);
  for (const auto& c : cases) {
    std::vector<std::string> args = {"merge", "fit.toml"};
    args.insert(args.end(), c.stores.begin(), c.stores.end());
    const Ran ran = run_program(folder, args);
    EXPECT_EQ(ran.status, 1) << c.message;
    EXPECT_EQ(ran.err, c.message);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(listing(folder), before) << c.message;
  }
  fs::remove_all(folder);
  fs::remove_all(other);
}

TEST(Merge, AShardOutOfRangeOrOfADdsFitIsRefusedAndNothingWritten) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_twin(folder, 0.02, "[method]\nname = \"dds\"\nruns = 9\n");
  write_twin(folder, 0.02, "[method]\nname = \"lhs\"\nruns = 9\n");
  // The lhs study is kept under a second name because the next write_twin puts the dds study back
  // into fit.toml; the cases need both side by side.
  fs::copy_file(folder / "fit.toml", folder / "lhs.toml");
  write_twin(folder, 0.02, "[method]\nname = \"dds\"\nruns = 9\n");
  // 4/3 and 0/3 lie just outside the range on either side, and "three" does not parse at all. In
  // the last case lhs.toml is no store either, yet only the dds refusal is expected: the method is
  // judged before the stores.
  const std::vector<Refusal> cases = {
      {{"lhs.toml", "--shard", "4/3"}, "lumora-fit: --shard 4/3: the shard must be 1 to 3\n"},
      {{"lhs.toml", "--shard", "0/3"}, "lumora-fit: --shard 0/3: the shard must be 1 to 3\n"},
      {{"lhs.toml", "--shard", "three"},
       "lumora-fit: --shard three: give it as I/N, shard I of N (1 to N)\n"},
      {{"fit.toml", "--shard", "1/3"},
       "fit.toml: a dds fit cannot be split into shards: each of its runs follows from the ones "
       "before; run it whole, or use lhs, grid, morris or sobol\n"},
      {{"merge", "lhs.toml", "--shard", "1/3"},
       "lumora-fit: --shard runs one shard of a fit; merge takes them all\n"},
      {{"merge", "fit.toml", "lhs.toml"},
       "fit.toml: a dds fit cannot be merged from shards: each of its runs follows from the ones "
       "before; run it whole, or use lhs, grid, morris or sobol\n"},
  };
  expect_refused(folder, cases);
  fs::remove_all(folder);
}

TEST(Merge, AStoppedShardResumesAndIsMergedLikeAWholeOne) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const testing_files::TempFolder whole_scratch;
  const fs::path whole = whole_scratch.path();
  const std::string method = "[method]\nname = \"lhs\"\nruns = 12\nseed = 9\n";
  write_twin(folder, 0.02, method);
  write_twin(whole, 0.02, method);
  ASSERT_EQ(run_program(whole, {"fit.toml", "--quiet"}).status, 0);
  for (const char* shard : {"1/2", "2/2"}) {
    ASSERT_EQ(run_program(folder, {"fit.toml", "--shard", shard, "--quiet"}).status, 0);
  }
  // Each shard holds 6 of the 12 runs; two calls leave 4 in the second one, as if it had been
  // stopped early.
  drop_last_run(folder / "twin.shard-2-of-2.sqlite");
  drop_last_run(folder / "twin.shard-2-of-2.sqlite");
  const Ran resumed = run_program(folder, {"fit.toml", "--shard", "2/2", "--quiet"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  // The count is of all the runs in the store, the 4 that were kept and the 2 made again, and the
  // line is printed even with --quiet.
  EXPECT_EQ(resumed.out, "shard 2 of 2: 6 runs in twin.shard-2-of-2.sqlite\n");
  ASSERT_EQ(run_program(folder, {"merge", "fit.toml", "twin.shard-1-of-2.sqlite",
                                 "twin.shard-2-of-2.sqlite", "--quiet"})
                .status,
            0);
  // The runs made on resuming must equal those of the unsplit fit to the last digit, ids included.
  EXPECT_EQ(rows(folder / "twin.fit.sqlite", "runs"), rows(whole / "twin.fit.sqlite", "runs"));
  EXPECT_EQ(read_text(folder / "twin.runs.tsv"), read_text(whole / "twin.runs.tsv"));
  fs::remove_all(folder);
  fs::remove_all(whole);
}

}  // namespace
}  // namespace lumora::fit
