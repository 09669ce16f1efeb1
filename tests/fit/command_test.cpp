// The fit as the program does it: twin experiments, the same results on any
// number of threads, resume after a kill, the best parameter file through the
// lumora program, and the messages of bad input.
#include "fit/command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <thread>

#include "fit/method.h"
#include "fit/metrics.h"
#include "fit/observations.h"
#include "fit/problem.h"
#include "fit/store.h"
#include "fit/study.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The cells of a .tsv line.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) out.push_back(cell);
  return out;
}

std::string exact_text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::vector<double> best_values(const fs::path& cst, const std::vector<std::string>& keys) {
  std::stringstream in(read_text(cst));
  std::string title1, title2, key_line, value_line;
  std::getline(in, title1);
  std::getline(in, title2);
  std::getline(in, key_line);
  std::getline(in, value_line);
  const auto names = cells(key_line), values = cells(value_line);
  std::vector<double> out;
  for (const std::string& key : keys) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == key) out.push_back(std::stod(values[i]));
    }
  }
  return out;
}

// lhs with its polish, and SCE-UA alone.
TEST(Fit, TwinExperimentGivesBackTheKnownParameters) {
  for (const std::string& method :
       {std::string(kTwinMethod),
        std::string("[method]\nname = \"sceua\"\nruns = 600\nseed = 2\n")}) {
    SCOPED_TRACE(method);
    const testing_files::TempFolder folder_scratch;
    const fs::path folder = folder_scratch.path();
    const fs::path study = write_twin(folder, 0.02, method);
    const Outcome o = fit({study.string(), "--threads", "2", "--quiet"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<double> best =
        best_values(folder / "twin.best.cst", {"E0", "KFLOC", "RHOMUD"});
    ASSERT_EQ(best.size(), 3u);
    EXPECT_NEAR(best[0], kTrueE0, 0.05 * kTrueE0);
    EXPECT_NEAR(best[1], kTrueKfloc, 0.1 * kTrueKfloc);
    EXPECT_EQ(best[2], 50);
    for (const char* file : {"twin.fit.sqlite", "twin.runs.tsv", "twin.fit.svg"}) {
      EXPECT_TRUE(fs::exists(folder / file)) << file;
    }
    EXPECT_NE(o.out.find("best: run "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("correlation at the optimum"), std::string::npos) << o.out;
    // The estimates in the parameters' units, the same as on the console.
    const std::string estimates = read_text(folder / "twin.estimates.tsv");
    EXPECT_EQ(estimates.substr(0, estimates.find('\n')),
              "parameter\tbest\tstd_error\tfactor\tci95_low\tci95_high\tstatus");
    const auto e0 = cells(estimates.substr(
        estimates.find("\nE0\t") + 1,
        estimates.find('\n', estimates.find("\nE0\t") + 1) - estimates.find("\nE0\t") - 1));
    ASSERT_EQ(e0.size(), 7u);
    EXPECT_LT(std::stod(e0[4]), kTrueE0);
    EXPECT_GT(std::stod(e0[5]), kTrueE0);
    EXPECT_EQ(e0[6], "ok");
    EXPECT_TRUE(fs::exists(folder / "twin.correlations.tsv"));
    // A behavioural set for a sample of the box only.
    EXPECT_EQ(o.out.find("behavioural set:") != std::string::npos, method == kTwinMethod) << o.out;
    fs::remove_all(folder);
  }
}

TEST(Fit, StudyCheckWarnsOfInputLinesPassedOverOrJoined) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = write_twin(folder, 0.0);
  std::string input = read_text(folder / "twin.in");
  // After the comment line and the first data line: a value that is no
  // number, and a data line over two lines.
  std::size_t third = input.find('\n', input.find('\n') + 1) + 1;
  input.insert(third, "60 0.1 nan\n60\n0.1 0.001\n");
  write_text(folder / "twin.in", input);
  const Problem problem(read_study(study));
  std::ostringstream out;
  problem.warn(out);
  EXPECT_EQ(out.str(), study.string() + ":3: " + (folder / "twin.in").string() +
                           ": 3 input lines were passed over or joined (first: line 3)\n");
  fs::remove_all(folder);
}

std::string runs_of(const fs::path& folder, const std::string& study_text, int threads) {
  write_text(folder / "fit.toml", study_text);
  const Outcome o = fit(
      {(folder / "fit.toml").string(), "--threads", std::to_string(threads), "--quiet", "--fresh"});
  EXPECT_EQ(o.status, 0) << o.err;
  std::string tables = read_text(folder / "twin.runs.tsv");
  if (fs::exists(folder / "twin.sensitivity.tsv"))
    tables += read_text(folder / "twin.sensitivity.tsv");
  return tables + read_text(folder / "twin.best.cst");
}

TEST(Fit, SameResultsOnOneThreadAndOnMany) {
  const testing_files::TempFolder one_scratch;
  const fs::path one = one_scratch.path();
  const testing_files::TempFolder many_scratch;
  const fs::path many = many_scratch.path();
  const fs::path study = write_twin(one, 0.02);
  write_twin(many, 0.02);
  const std::string head = read_text(study).substr(0, read_text(study).find("[method]"));
  const char* methods[] = {
      "[method]\nname = \"lhs\"\nruns = 64\nseed = 2\npolish = \"bobyqa\"\npolish_runs = 40\n",
      "[method]\nname = \"dds\"\nruns = 60\nseed = 3\n",
      "[method]\nname = \"sobol\"\nruns = 16\nseed = 4\n",
      "[method]\nname = \"morris\"\nruns = 10\nseed = 5\n",
      "[method]\nname = \"grid\"\nruns = 5\n",
      "[method]\nname = \"lhs\"\nsample = \"sobol\"\nruns = 32\nseed = 6\n",
      "[method]\nname = \"sceua\"\nruns = 120\nseed = 7\n",
  };
  for (const char* method : methods) {
    fs::remove(one / "twin.sensitivity.tsv");
    fs::remove(many / "twin.sensitivity.tsv");
    const std::string a = runs_of(one, head + method, 1);
    const std::string b = runs_of(many, head + method, 5);
    EXPECT_EQ(a, b) << method;
    EXPECT_GT(a.size(), 1000u) << method;
  }
  fs::remove_all(one);
  fs::remove_all(many);
}

std::int64_t stored_rows(const fs::path& db) {
  sqlite3* handle = nullptr;
  std::int64_t rows = -1;
  // Read-write: a commit cut short by the kill is rolled back first, as the resumed fit does.
  if (sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM runs", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
      rows = sqlite3_column_int64(count, 0);
    }
    sqlite3_finalize(count);
  }
  sqlite3_close(handle);
  return rows;
}

// A design (lhs) and a search (sceua, its complexes side by side on two
// threads, retracing its path from what the store kept) each end as a whole
// run would.
TEST(Fit, ResumedAfterAKillEndsWithTheTableOfAWholeRun) {
  struct Case {
    const char* method;
    const char* threads;  // of the fit that is killed
  };
  for (const Case& c : {
           Case{"[method]\nname = \"lhs\"\nruns = 6000\nseed = 8\n", "1"},
           // 40 complexes and no end for want of progress: about 6,900 runs,
           // until the population has shrunk to a point.
           Case{"[method]\nname = \"sceua\"\nruns = 20000\nseed = 9\ncomplexes = 40\n"
                "kstop = 1000000\n",
                "2"},
       }) {
    SCOPED_TRACE(c.method);
    const testing_files::TempFolder whole_scratch;
    const fs::path whole = whole_scratch.path();
    const testing_files::TempFolder killed_scratch;
    const fs::path killed = killed_scratch.path();
    write_twin(whole, 0.02, c.method);
    const fs::path study = write_twin(killed, 0.02, c.method);
    ASSERT_EQ(fit({(whole / "fit.toml").string(), "--quiet"}).status, 0);
    const std::int64_t all = stored_rows(whole / "twin.fit.sqlite");

    const pid_t child = start_fit(LUMORA_FIT_BINARY, study, c.threads);
    ASSERT_GE(child, 0);
    // Killed shortly after the file grows past its empty tables: a batch or
    // two stored, maybe one being committed, most runs still to come, on a
    // fast machine or a slow one.
    const fs::path db = killed / "twin.fit.sqlite";
    const std::uintmax_t empty_size = [&] {  // of the same store without runs
      const Problem problem(read_study(study));
      const fs::path empty = whole / "empty.sqlite";
      { Store store(empty, problem, fingerprint(problem), false); }
      return fs::file_size(empty);
    }();
    for (int i = 0; i < 25000; ++i) {
      std::error_code error;
      if (fs::file_size(db, error) > empty_size && !error) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // that commit done, a few more
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the fit ended before it was killed";
    const std::int64_t rows = stored_rows(db);
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, all);

    const Outcome resumed = fit({study.string(), "--threads", "3", "--quiet"});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(read_text(killed / "twin.runs.tsv"), read_text(whole / "twin.runs.tsv"));
    EXPECT_EQ(stored_rows(db), all);
  }
}

TEST(Fit, ChangedStudyIsRefusedUnlessFresh) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = write_twin(folder, 0.0, "[method]\nname = \"lhs\"\nruns = 8\n");
  ASSERT_EQ(fit({study.string(), "--quiet"}).status, 0);
  const std::string before = read_text(folder / "twin.runs.tsv");
  write_twin(folder, 0.0, "[method]\nname = \"lhs\"\nruns = 9\n");
  const Outcome refused = fit({study.string(), "--quiet"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("twin.fit.sqlite holds the runs of another study"), std::string::npos)
      << refused.err;
  EXPECT_EQ(read_text(folder / "twin.runs.tsv"), before);
  EXPECT_EQ(fit({study.string(), "--quiet", "--fresh"}).status, 0);
  EXPECT_EQ(stored_rows(folder / "twin.fit.sqlite"), 9);
  fs::remove_all(folder);
}

// A store of the same study made before its method's design changed (its
// fingerprint without the design's version, or with an older version) is
// refused with the reason.
TEST(Fit, StoreOfAnOlderDesignIsRefusedUnlessFresh) {
  struct Case {
    const char* method;
    std::optional<std::string_view> older_version;  // none: made before designs had one
  };
  for (const Case& c : {Case{"sobol", std::nullopt},
                        Case{"sobol", "scrambled Sobol' sequence, Joe-Kuo 6.21201"},
                        Case{"dds", std::nullopt},
                        Case{"dds", "sequential from the initial points"}}) {
    const testing_files::TempFolder folder_scratch;
    const fs::path folder = folder_scratch.path();
    const fs::path study = write_twin(
        folder, 0.0, "[method]\nname = \"" + std::string(c.method) + "\"\nruns = 8\n");
    {
      const Problem problem(read_study(study));
      Store older(folder / "twin.fit.sqlite", problem,
                  c.older_version ? versioned_fingerprint(problem, *c.older_version)
                                  : fingerprint(problem),
                  false);
    }
    const Outcome refused = fit({study.string(), "--quiet"});
    EXPECT_EQ(refused.status, 1) << c.method;
    EXPECT_EQ(refused.err, (folder / "twin.fit.sqlite").string() + " was made with another " +
                               c.method + " design: run with --fresh\n");
    EXPECT_EQ(fit({study.string(), "--quiet", "--fresh"}).status, 0) << c.method;
    EXPECT_EQ(fit({study.string(), "--quiet"}).status, 0) << c.method;  // and resumes its own
  }
}

// Fitting only what changes nothing measured (the dry density of fresh mud,
// without consolidation) gives every run the same objective: said on
// standard error and on the page.
TEST(Fit, AFlatObjectiveIsSaid) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_twin(folder, 0.0);
  write_text(folder / "flat.toml",
             "[[experiment]]\ninput = \"twin.in\"\n[parameters]\nRHOMUD = { min = 40, max = 60 }\n"
             "[method]\nruns = 12\n");
  const Outcome o = fit({(folder / "flat.toml").string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find(": every run has objective "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find(": the fitted parameters do not change the model at the observations "
                       "(check the window and the observations)\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(read_text(folder / "flat.fit.svg").find("id=\"flat-objective\""), std::string::npos);
  fs::remove_all(folder);
}

// The indices on the console ranked largest first; in the file in the order
// the study lists the parameters, with 6 significant digits.
TEST(Fit, SensitivityIndicesRankedOnTheConsoleInStudyOrderInTheFile) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_twin(folder, 0.0);
  write_text(
      folder / "order.toml",
      "[[experiment]]\ninput = \"twin.in\"\n[parameters]\n"
      "RHOMUD = { min = 40, max = 60 }\nKFLOC = { min = 0.0002, max = 0.02, scale = \"log\" }\n"
      "E0 = { min = 1e-6, max = 1e-3, scale = \"log\" }\n[method]\nname = \"sobol\"\nruns = 16\n");
  const Outcome o = fit({(folder / "order.toml").string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::stringstream table(read_text(folder / "order.sensitivity.tsv"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(table, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(cells(rows[1])[0], "RHOMUD");
  EXPECT_EQ(cells(rows[2])[0], "KFLOC");
  EXPECT_EQ(cells(rows[3])[0], "E0");
  for (const std::string& cell : cells(rows[3])) EXPECT_LE(cell.size(), 12u) << cell;
  const std::size_t at = o.out.find("Sobol indices, ranked by ST (95% intervals)\n");
  ASSERT_NE(at, std::string::npos) << o.out;
  std::stringstream console(o.out.substr(at));
  std::string heading, header, first, second, third;
  std::getline(console, heading);
  std::getline(console, header);
  std::getline(console, first);
  std::getline(console, second);
  std::getline(console, third);
  EXPECT_EQ(header.substr(0, 12), "parameter   ");
  EXPECT_EQ(third.substr(0, 12), "RHOMUD      ");  // no effect: last
  fs::remove_all(folder);
}

// A study of a summary of the output needs no observations: a MODE 10 run
// whose peak concentration rises with E0 and never depends on RHOMUD.
TEST(Fit, ASummaryOfTheOutputIsStudiedWithoutObservations) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_text(folder / "mode10.in",
             "Stress only\n10 0.3 30. 15. 0 0 0 0 0.01 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
             "1 0.0 0.1 300.\n600 0.3\n600 0.5\n600 0.2\n");
  write_text(folder / "peak.toml",
             "[[experiment]]\ninput = \"mode10.in\"\n[objective]\nmetric = \"max\"\n"
             "[parameters]\nE0 = { min = 1e-6, max = 1e-4, scale = \"log\" }\n"
             "RHOMUD = { min = 40, max = 60 }\n[method]\nname = \"sobol\"\nruns = 32\n");
  const Outcome o = fit({(folder / "peak.toml").string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("max of tconc over the runs: mean "), std::string::npos) << o.out;
  const std::string runs = read_text(folder / "peak.runs.tsv");
  EXPECT_EQ(runs.substr(0, runs.find('\n')),
            "id\tstatus\tobjective\tE0\tRHOMUD\tmode10.mean\tmode10.max\tmode10.min\t"
            "mode10.final\tmode10.integral");
  std::stringstream table(read_text(folder / "peak.sensitivity.tsv"));
  std::string header, e0, rhomud;
  std::getline(table, header);
  std::getline(table, e0);
  std::getline(table, rhomud);
  EXPECT_GT(std::stod(cells(e0)[4]), 0.9);      // ST of E0
  EXPECT_EQ(std::stod(cells(rhomud)[4]), 0.0);  // ST of RHOMUD
  EXPECT_FALSE(fs::exists(folder / "peak.estimates.tsv"));
  fs::remove_all(folder);
}

// A design that cannot be held in memory is refused before anything is written.
// Ten fitted parameters: the largest design of two (method.runs at most 10^8)
// needs about 20 GB, which a machine may well have.
TEST(Fit, DesignTooLargeForMemoryIsRefusedWithNothingWritten) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = write_twin(folder, 0.0, "[method]\nname = \"sobol\"\nruns = 67108864\n");
  std::string text = read_text(study);
  text.insert(text.find("[parameters]\n") + 13,
              "RKERO = { min = 3, max = 9 }\nCTAUDEP = { min = 1, max = 20 }\n"
              "CSULVA = { min = 100, max = 200 }\nTMULVA = { min = 0.0005, max = 0.002 }\n"
              "TRULVA = { min = 0.001, max = 0.002 }\nCDISRUPT = { min = 0.0005, max = 0.002 }\n"
              "CLIM1 = { min = 0.05, max = 0.2 }\nCLIM2 = { min = 1, max = 3 }\n");
  write_text(study, text);
  const Outcome refused = fit({study.string(), "--quiet"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err.rfind(study.string() + ": 805306368 runs of sobol would need about ", 0),
            0u)
      << refused.err;
  EXPECT_NE(refused.err.find("make method.runs smaller"), std::string::npos) << refused.err;
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_TRUE(entry.path().filename() == "twin.in" || entry.path().filename() == "fit.toml")
        << entry.path();
  }
  fs::remove_all(folder);
}

// Metrics from the .dat file of `lumora INPUT OUT BASE.best.cst`, read the
// way the fit reads the lines.
TEST(Fit, BestParameterFileReproducesItsMetricsThroughLumora) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_twin(folder, 0.02);
  // Observations between the lines (at 30 s past each minute) and some on them.
  std::string observed = "time\tvalue\tweight\n";
  const std::vector<double> measured = measured_concentrations(0.02, 2);
  for (std::size_t i = 0; i + 1 < measured.size(); i += 3) {
    observed += std::to_string(60 * (i + 1) + (i % 2 ? 30 : 0)) + "\t" + exact_text(measured[i]) +
                "\t" + (i % 4 ? "1" : "2") + "\n";
  }
  write_text(folder / "ssc.tsv", observed);
  std::string study = read_text(folder / "fit.toml");
  study.replace(study.find("input = \"twin.in\""), 17,
                "input = \"twin.in\"\nobserved = \"ssc.tsv\"\nwindow = [600, 9000]");
  study.replace(study.find("metric = \"rmse\""), 15, "metric = \"kge\"");
  write_text(folder / "fit.toml", study);
  const Outcome o = fit({(folder / "fit.toml").string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;

  const std::string command =
      "cd '" + folder.string() + "' && '" LUMORA_BINARY "' twin.in best twin.best.cst > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<Observation> observations = read_observations(folder / "ssc.tsv");
  ObservationSink sink(column_index("tconc"), observations);
  std::stringstream dat(read_text(folder / "best.dat"));
  std::string line;
  std::getline(dat, line);  // title
  std::getline(dat, line);  // column names
  while (std::getline(dat, line)) {
    const auto values = cells(line);
    CohesiveLine l;
    l.time = std::stoi(values[0]);
    l.error = std::stoi(values[1]);
    l.tconc = std::stod(values[7]);
    sink.line(l, nullptr);
  }
  std::vector<Pair> pairs;
  for (const Match& m : sink.matches()) {
    if (m.time >= 600 && m.time <= 9000) pairs.push_back({m.model, m.observed, m.weight});
  }
  const MetricValues from_dat = compute_metrics(pairs, 0.01);

  // The stored metrics of the best run: the row of twin.runs.tsv with the lowest objective.
  std::stringstream runs(read_text(folder / "twin.runs.tsv"));
  std::getline(runs, line);
  std::vector<std::string> best;
  double lowest = HUGE_VAL;
  while (std::getline(runs, line)) {
    const auto row = cells(line);
    if (row[1] == "ok" && std::stod(row[2]) < lowest) {
      lowest = std::stod(row[2]);
      best = row;
    }
  }
  ASSERT_EQ(best.size(), 3 + 2 + kMetricCount);
  for (std::size_t m = 0; m < kMetricCount; ++m) {
    const double stored = std::stod(best[5 + m]);
    // The .dat shows 9 significant digits.
    EXPECT_NEAR(from_dat[m], stored, 1e-6 * std::max(1.0, std::abs(stored)))
        << metric_name(static_cast<Metric>(m));
  }
  fs::remove_all(folder);
}

TEST(Fit, FailedRunsAreStoredWithTheirReasonAndTheFitGoesOn) {
  // Waves and current over a bed of roughness 0: the boundary layer does not
  // converge, so every data line is an error line (code 25) and the run has no
  // model value to compare.
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  fs::copy_file(fs::path(LUMORA_SOURCE_DIR) / "examples/tidal_waves.in", folder / "waves.in");
  write_text(folder / "obs.tsv", "time\tvalue\n3600\t0.05\n7200\t0.05\n");
  write_text(folder / "fit.toml", R"([[experiment]]
input = "waves.in"
observed = "obs.tsv"
[parameters]
Z0COH = { min = 0, max = 0.0004 }
[method]
name = "grid"
runs = 3
)");
  const Outcome o = fit({(folder / "fit.toml").string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::stringstream runs(read_text(folder / "fit.runs.tsv"));
  std::string line;
  std::getline(runs, line);
  std::vector<std::vector<std::string>> rows;
  while (std::getline(runs, line)) rows.push_back(cells(line));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1], "failed: the objective is not finite");
  EXPECT_EQ(rows[0][2], "");  // no objective
  EXPECT_EQ(rows[1][1], "ok");
  EXPECT_EQ(rows[2][1], "ok");
  EXPECT_NE(o.out.find("3 runs (1 failed)"), std::string::npos) << o.out;
  fs::remove_all(folder);
}

void delete_runs_from(const fs::path& db, std::int64_t first) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.string().c_str(), &handle), SQLITE_OK);
  const std::string sql = "DELETE FROM runs WHERE id >= " + std::to_string(first);
  EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(handle);
}

// A search resumed from any point retraces its steps: DDS and SCE-UA draw the
// same numbers and the polish gets the stored objectives of the runs it did.
TEST(Fit, ResumedSearchesRetraceTheirSteps) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const struct {
    const char* method;
    std::int64_t cut;  // the runs from this id on are lost
  } cases[] = {
      {"[method]\nname = \"dds\"\nruns = 80\nseed = 6\n", 37},
      {"[method]\nname = \"sceua\"\nruns = 100\nseed = 6\n", 47},
      {"[method]\nname = \"sceua\"\nruns = 40\nseed = 6\npolish = \"sbplx\"\npolish_runs = 30\n",
       61},
      {"[method]\nname = \"dds\"\nruns = 40\nseed = 6\npolish = \"sbplx\"\npolish_runs = 40\n", 52},
      {"[method]\nname = \"lhs\"\nruns = 30\nseed = 6\npolish = \"bobyqa\"\npolish_runs = 40\n",
       41},
  };
  for (const auto& c : cases) {
    const fs::path study = write_twin(folder, 0.02, c.method);
    ASSERT_EQ(fit({study.string(), "--quiet", "--fresh", "--threads", "3"}).status, 0);
    const std::string whole = read_text(folder / "twin.runs.tsv");
    // Header and runs: the cut falls inside the table, a few runs before its end.
    EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), c.cut + 5) << c.method;
    delete_runs_from(folder / "twin.fit.sqlite", c.cut);
    ASSERT_EQ(fit({study.string(), "--quiet", "--threads", "2"}).status, 0);
    EXPECT_EQ(read_text(folder / "twin.runs.tsv"), whole) << c.method;
  }
  fs::remove_all(folder);
}

// Two experiments fitted jointly: the objective is the weighted mean of each
// one's metric as a loss (1 - nse), and every metric of both is recorded.
TEST(Fit, JointExperimentsWeighTheirLosses) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_twin(folder, 0.02);
  fs::copy_file(folder / "twin.in", folder / "second.in");
  write_text(folder / "fit.toml", R"([[experiment]]
input = "twin.in"
[[experiment]]
input = "second.in"
weight = 3
window = [3600, 9600]
[objective]
metric = "nse"
[parameters]
E0 = { min = 1e-6, max = 1e-3, scale = "log" }
[method]
runs = 12
)");
  ASSERT_EQ(fit({(folder / "fit.toml").string(), "--quiet"}).status, 0);
  std::stringstream runs(read_text(folder / "fit.runs.tsv"));
  std::string line;
  std::getline(runs, line);
  const auto header = cells(line);
  ASSERT_EQ(header.size(), 3 + 1 + 2 * kMetricCount);
  EXPECT_EQ(header[4], "twin.rmse");
  EXPECT_EQ(header[4 + kMetricCount], "second.rmse");
  const std::size_t nse = metric_index("nse");
  int rows = 0;
  while (std::getline(runs, line)) {
    const auto row = cells(line);
    const double first = std::stod(row[4 + nse]), second = std::stod(row[4 + kMetricCount + nse]);
    EXPECT_NEAR(std::stod(row[2]), ((1 - first) + 3 * (1 - second)) / 4, 1e-15);
    EXPECT_NE(first, second);  // the window makes the second one differ
    ++rows;
  }
  EXPECT_EQ(rows, 12);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
