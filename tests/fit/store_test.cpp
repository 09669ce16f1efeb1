/*
 * Checks that runs written to a SQLite file through Store come back unchanged, and that a store
 * which cannot be continued is refused with an exact message. The tests write a small twin study
 * into a temporary folder, build a Problem from it, and open Store with that problem, a
 * fingerprint and a flag for starting afresh. A path stays in use while its Store object lives, so
 * a store is closed, by scope or as a temporary, before its path is reopened. The damage cases go
 * round Store: fill() makes a good file, which is then spoiled directly and opened again.
 */
#include "fit/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "fit/fit_error.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

TEST(Store, RunsComeBackAsStoredByIdFailuresAndNaNIncluded) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const auto study = write_twin(folder, 0.0, "[method]\nruns = 4\n");
  const Problem problem(read_study(study));
  const auto path = folder / "runs.sqlite";
  std::vector<RunRecord> runs(3);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    runs[i].id = static_cast<std::int64_t>(2 - i);  // stored out of order
    // 0.1 / 3 has no short decimal form, so a store that rounded its numbers would fail the exact
    // comparisons below.
    runs[i].values = {1e-5 * static_cast<double>(i + 1), 0.1 / 3};
    runs[i].metrics.assign(1, MetricValues{});
    for (std::size_t m = 0; m < kMetricCount; ++m)
      runs[i].metrics[0][m] = 0.1 * static_cast<double>(m) + static_cast<double>(i);
    runs[i].ok = i != 1;
    // The middle run, i = 1 with id 1, is the failed one and has NaN for its objective; the other
    // two hold 1/3 and 7/3.
    runs[i].objective = runs[i].ok ? 1.0 / 3 + static_cast<double>(i) : std::nan("");
  }
  runs[1].failure = "twin: the wave-current boundary layer does not converge";
  runs[1].metrics[0][5] = std::nan("");
  {
    // The inner scope closes this store: while it lived, opening the path again would be refused
    // as in use.
    Store store(path, problem, "abc", false);
    store.add({runs[0]});
    // A second batch must add to the first, not replace it.
    store.add({runs[1], runs[2]});
  }
  // Stays open to the end of the test, so the checks for side files run with a connection alive;
  // SQLite normally deletes them when the last one closes.
  Store again(path, problem, "abc", false);
  const std::vector<RunRecord> loaded = again.load();
  ASSERT_EQ(loaded.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    const RunRecord& a = loaded[j];
    // Run i was given id 2 - i, so id j belongs to runs[2 - j]: the first one loaded, id 0, is
    // runs[2], which was stored last.
    const RunRecord& b = runs[2 - j];
    EXPECT_EQ(a.id, static_cast<std::int64_t>(j));
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.failure, b.failure);
    // NaN is unequal to itself, so a plain comparison of two failed runs' objectives could not
    // pass.
    EXPECT_EQ(std::isnan(a.objective), std::isnan(b.objective));
    if (a.ok) {
      EXPECT_EQ(a.objective, b.objective);  // the same double
    }
    EXPECT_EQ(a.values, b.values);
    for (std::size_t m = 0; m < kMetricCount; ++m) {
      if (std::isnan(b.metrics[0][m])) {
        EXPECT_TRUE(std::isnan(a.metrics[0][m]));
      } else {
        EXPECT_EQ(a.metrics[0][m], b.metrics[0][m]);
      }
    }
  }
  // No shared-memory or write-ahead files beside it.
  EXPECT_FALSE(std::filesystem::exists(folder / "runs.sqlite-wal"));
  EXPECT_FALSE(std::filesystem::exists(folder / "runs.sqlite-shm"));
  std::filesystem::remove_all(folder);
}

TEST(Store, AnotherFingerprintIsRefusedUnlessFresh) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const Problem problem(read_study(write_twin(folder, 0.0, "[method]\nruns = 4\n")));
  const auto path = folder / "runs.sqlite";
  {
    // A temporary, destroyed at the end of the statement, so the store is closed before the next
    // one opens the path.
    Store(path, problem, "abc", false)
        .add({RunRecord{0, {1e-5, 0.001}, true, "", 1.0, {MetricValues{}}}});
  }
  // The problem and the path are the same as before; one letter of the fingerprint is enough for a
  // refusal.
  EXPECT_THROW(Store(path, problem, "abd", false), FitError);
  // With the last argument true the mismatch is accepted, and the run stored under "abc" is gone.
  Store fresh(path, problem, "abd", true);
  EXPECT_TRUE(fresh.load().empty());
  std::filesystem::remove_all(folder);
}

TEST(Store, FingerprintFollowsTheInputFiles) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const auto study = write_twin(folder, 0.0, "[method]\nruns = 4\n");
  const std::string before = fingerprint(Problem(read_study(study)));
  EXPECT_EQ(fingerprint(Problem(read_study(study))), before);
  // One more data line in twin.in while fit.toml keeps its text: the change can reach the
  // fingerprint only through the input file's contents.
  write_text(folder / "twin.in", read_text(folder / "twin.in") + "60 0.0 0.01\n");
  EXPECT_NE(fingerprint(Problem(read_study(study))), before);
  std::filesystem::remove_all(folder);
}

// A store of `count` stored runs, ids 0 to count - 1.
void fill(const std::filesystem::path& path, const Problem& problem, int count) {
  // Closed on return, so the caller may damage the file without a live connection to it.
  Store store(path, problem, "abc", false);
  std::vector<RunRecord> runs;
  for (int i = 0; i < count; ++i) {
    runs.push_back(RunRecord{i, {1e-5, 0.001 + 1e-6 * i}, true, "", 1.0 + i, {MetricValues{}}});
  }
  store.add(runs);
}

// Changes the file through a connection of its own, past the checks in Store. sqlite3_exec runs
// several statements separated by semicolons, which the schema cases rely on. ASSERT_EQ returns
// from the function it stands in, so this has to stay void.
void sql(const std::filesystem::path& path, const char* statement) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
  sqlite3_close(db);
}

// Overwrites the header of the file's last page (a leaf of the runs table).
void scribble_last_page(const std::filesystem::path& path) {
  const auto size = std::filesystem::file_size(path);
  // Both in and out: out alone would truncate the file instead of overwriting eight bytes in
  // place.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(size - 4096));
  file.write("\x42\xff\xff\xff\xff\xff\xff\xff", 8);
}

// Whatever is wrong with the store, the message says it in the study's words,
// and the file is left as it was: a resume never builds on a damaged store.
TEST(Store, ItsFailuresAreToldInTheWordsOfAFit) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const Problem problem(read_study(write_twin(folder, 0.0, "[method]\nruns = 4\n")));
  const auto path = folder / "flume.fit.sqlite";
  const std::string name = path.string();
  const struct {
    const char* what;
    std::function<void()> damage;
    std::string message;
  } cases[] = {
      {"not a store", [&] { write_text(path, std::string(5000, 'x')); },
       name + " is damaged: run with --fresh"},
      {"a page scribbled over", [&] { scribble_last_page(path); },
       name + " is damaged: run with --fresh"},
      {"a status no run has", [&] { sql(path, "UPDATE runs SET status = 'fine' WHERE id = 17"); },
       name + " is damaged (row 17): run with --fresh"},
      {"a text for a number", [&] { sql(path, "UPDATE runs SET \"E0\" = 'abc' WHERE id = 5"); },
       name + " is damaged (row 5): run with --fresh"},
      {"a run without its objective",
       [&] { sql(path, "UPDATE runs SET objective = NULL WHERE id = 9"); },
       name + " is damaged (row 9): run with --fresh"},
      // A schema rewritten so that the id is no key: a run twice, or an id that is no integer.
      {"a run twice",
       [&] {
         // CREATE TABLE ... AS SELECT copies columns and rows but no primary key, so the second
         // row with id 12 is accepted.
         sql(path,
             "CREATE TABLE copied AS SELECT * FROM runs; DROP TABLE runs; "
             "ALTER TABLE copied RENAME TO runs; INSERT INTO runs SELECT * FROM runs WHERE id = 12");
       },
       name + " is damaged (row 12): run with --fresh"},
      {"an id that is no integer",
       [&] {
         // The message names row 0 and not row 3, because the id itself is unreadable: SQLite
         // converts the text 'c9' to the integer 0.
         sql(path,
             "CREATE TABLE copied AS SELECT * FROM runs; DROP TABLE runs; "
             "ALTER TABLE copied RENAME TO runs; UPDATE runs SET id = 'c9' WHERE id = 3");
       },
       name + " is damaged (row 0): run with --fresh"},
      {"runs without their study", [&] { sql(path, "DELETE FROM study"); },
       name + " is damaged: run with --fresh"},
      {"a shard of nothing",
       [&] {
         // Number 3 out of a count of 2 cannot exist.
         sql(path,
             "CREATE TABLE shard (number, count); "
             "INSERT INTO shard VALUES (3, 2)");
       },
       name + " is damaged: run with --fresh"},
  };
  for (const auto& c : cases) {
    // Starts each case from a new file, so damage does not add up. With 400 runs the ids named in
    // the cases exist.
    std::filesystem::remove(path);
    fill(path, problem, 400);  // several pages
    c.damage();
    // Taken after the damage: the comparison at the end is with the damaged file, not the good
    // one.
    const std::string before = read_text(path);
    try {
      // Opening or loading may be the step that throws; the test accepts either, and fails if
      // neither does.
      Store store(path, problem, "abc", false);
      store.load();
      ADD_FAILURE() << c.what;
    } catch (const FitError& error) {
      EXPECT_EQ(error.what(), c.message) << c.what;
    }
    // The store was destroyed on leaving the try block, so this also catches a write made while
    // closing.
    EXPECT_EQ(read_text(path), before) << c.what;
  }
  std::filesystem::remove_all(folder);
}

TEST(Store, AStoreInUseOrInAFolderThatCannotBeWrittenIsTold) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const Problem problem(read_study(write_twin(folder, 0.0, "[method]\nruns = 4\n")));
  const auto path = folder / "flume.fit.sqlite";
  Store first(path, problem, "abc", false);
  first.add({RunRecord{0, {1e-5, 0.001}, true, "", 1.0, {MetricValues{}}}});
  try {
    // Same problem and fingerprint as `first`, so being in use is the one reason left to refuse
    // it. Both are in this process, so the check must work between two connections of one program
    // too.
    Store second(path, problem, "abc", false);
    ADD_FAILURE();
  } catch (const FitError& error) {
    EXPECT_EQ(error.what(), path.string() + " is in use by another lumora-fit");
  }
  // The folder "missing" is never created, so no database file can be made there.
  const auto nowhere = folder / "missing" / "flume.fit.sqlite";
  try {
    Store store(nowhere, problem, "abc", false);
    ADD_FAILURE();
  } catch (const FitError& error) {
    EXPECT_EQ(error.what(), "cannot write in the folder of " + nowhere.string());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
