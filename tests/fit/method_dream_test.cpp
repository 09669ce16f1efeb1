// The dream method as the program runs it, on the twin flume: the same chains
// on any number of threads, after a kill and resume, and when a larger budget
// extends them; a failed run inside a chain; the posterior of a twin
// experiment around the true values.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "fit/command.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Relative noise of 2%, fitted with the error model that made it.
std::string dream_method(int runs, int chains = 6) {
  return "[method]\nname = \"dream\"\nruns = " + std::to_string(runs) +
         "\nchains = " + std::to_string(chains) +
         "\nseed = 3\n\n[likelihood]\nsigma = { absolute = 1e-4, relative = 0.02 }\n";
}

std::vector<std::vector<std::string>> rows_of(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

void sql(const fs::path& db, const std::string& statement) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.string().c_str(), &handle), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(handle, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(handle);
}

TEST(DreamMethod, SameChainsOnOneAndManyThreads) {
  const testing_files::TempFolder one_scratch;
  const fs::path one = one_scratch.path();
  const testing_files::TempFolder many_scratch;
  const fs::path many = many_scratch.path();
  write_twin(one, 0.02, dream_method(600));
  write_twin(many, 0.02, dream_method(600));
  ASSERT_EQ(fit({(one / "fit.toml").string(), "--threads", "1", "--quiet"}).status, 0);
  ASSERT_EQ(fit({(many / "fit.toml").string(), "--threads", "6", "--quiet"}).status, 0);
  for (const char* file :
       {"twin.posterior.tsv", "twin.estimates.tsv", "twin.runs.tsv", "twin.predictive.tsv"}) {
    EXPECT_EQ(read_text(one / file), read_text(many / file)) << file;
  }
  EXPECT_EQ(rows_of(read_text(one / "twin.posterior.tsv")).size(), 1 + 6 * 50u);  // half kept
  fs::remove_all(one);
  fs::remove_all(many);
}

TEST(DreamMethod, ALargerBudgetContinuesTheChains) {
  // 300 runs then 600 in the same store: the result of one run of 600.
  const testing_files::TempFolder extended_scratch;
  const fs::path extended = extended_scratch.path();
  const testing_files::TempFolder whole_scratch;
  const fs::path whole = whole_scratch.path();
  const fs::path study = write_twin(extended, 0.02, dream_method(300));
  ASSERT_EQ(fit({study.string(), "--quiet"}).status, 0);
  write_twin(extended, 0.02, dream_method(600));
  const Outcome more = fit({study.string(), "--quiet"});
  ASSERT_EQ(more.status, 0) << more.err;
  write_twin(whole, 0.02, dream_method(600));
  ASSERT_EQ(fit({(whole / "fit.toml").string(), "--quiet"}).status, 0);
  for (const char* file : {"twin.posterior.tsv", "twin.estimates.tsv", "twin.runs.tsv"}) {
    EXPECT_EQ(read_text(extended / file), read_text(whole / file)) << file;
  }
  // Another chain count is another sampler: its store is refused.
  write_twin(extended, 0.02, dream_method(600, 5));
  EXPECT_NE(fit({study.string(), "--quiet"}).err.find("holds the runs of another study"),
            std::string::npos);
  fs::remove_all(extended);
  fs::remove_all(whole);
}

TEST(DreamMethod, ResumedAfterAKillEndsWithTheChainsOfAWholeRun) {
  const testing_files::TempFolder whole_scratch;
  const fs::path whole = whole_scratch.path();
  const testing_files::TempFolder killed_scratch;
  const fs::path killed = killed_scratch.path();
  write_twin(whole, 0.02, dream_method(12000));
  const fs::path study = write_twin(killed, 0.02, dream_method(12000));
  ASSERT_EQ(fit({(whole / "fit.toml").string(), "--quiet"}).status, 0);
  const pid_t child = start_fit(LUMORA_FIT_BINARY, study, "2");
  ASSERT_GE(child, 0);
  // Killed once the store holds some runs, long before the last.
  const fs::path db = killed / "twin.fit.sqlite";
  const std::uintmax_t some = 64 * 1024;
  for (int i = 0; i < 50000; ++i) {
    std::error_code error;
    if (fs::file_size(db, error) > some && !error) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the fit ended before it was killed";
  const Outcome resumed = fit({study.string(), "--threads", "3", "--quiet"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  for (const char* file : {"twin.posterior.tsv", "twin.estimates.tsv", "twin.runs.tsv"}) {
    EXPECT_EQ(read_text(killed / file), read_text(whole / file)) << file;
  }
  fs::remove_all(whole);
  fs::remove_all(killed);
}

// The band's reruns are part of the study's store: a fit run again reads
// those it holds and reruns only the others, to the band of one whole run,
// also from a store made before it kept them.
TEST(DreamMethod, TheBandsRerunsAreStoredAndResumed) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = write_twin(folder, 0.02, dream_method(600));
  ASSERT_EQ(fit({study.string(), "--quiet"}).status, 0);
  const std::string band = read_text(folder / "twin.predictive.tsv");
  const fs::path db = folder / "twin.fit.sqlite";
  auto stored_traces = [&] {
    sqlite3* handle = nullptr;
    sqlite3_open(db.string().c_str(), &handle);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(handle, "SELECT count(*) FROM traces", -1, &count, nullptr);
    const int rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(handle);
    return rows;
  };
  const int traces = stored_traces();
  EXPECT_GT(traces, 0);
  EXPECT_LE(traces, 6 * 50);  // at most one a kept state, one a run
  for (const char* change : {"", "DELETE FROM traces WHERE run % 2 = 0", "DROP TABLE traces"}) {
    sql(db, change);
    fs::remove(folder / "twin.predictive.tsv");
    const Outcome again = fit({study.string(), "--quiet"});
    ASSERT_EQ(again.status, 0) << change << ": " << again.err;
    EXPECT_EQ(read_text(folder / "twin.predictive.tsv"), band) << change;
    EXPECT_EQ(stored_traces(), traces) << change;
  }
}

TEST(DreamMethod, AFailedRunIsZeroLikelihoodAndTheChainStays) {
  // The run a chain moved to at its last step, stored as failed: the stored
  // run stands for the model's answer, so the chain now stays where it was.
  // The budget grows a step at a time until some chain moves at its last step.
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = folder / "fit.toml";
  std::vector<std::vector<std::string>> before;
  std::size_t moved = 0, steps = 20;
  for (; moved == 0 && steps < 60; ++steps) {
    write_twin(folder, 0.02, dream_method(static_cast<int>(6 * steps)));
    ASSERT_EQ(fit({study.string(), "--quiet"}).status, 0);
    before = rows_of(read_text(folder / "twin.posterior.tsv"));
    const std::size_t kept = steps - steps / 2;  // rows per chain, after the header
    for (std::size_t row = kept; row < before.size(); row += kept) {
      if (before[row].back() != before[row - 1].back()) moved = row;
    }
  }
  ASSERT_GT(moved, 0u) << "no chain moved at its last step";
  const std::string run = before[moved].back();
  sql(folder / "twin.fit.sqlite",
      "UPDATE runs SET status = 'failed: twin: made to fail', objective = NULL WHERE id = " + run);
  const Outcome again = fit({study.string(), "--quiet"});
  ASSERT_EQ(again.status, 0) << again.err;
  auto after = rows_of(read_text(folder / "twin.posterior.tsv"));
  auto stayed = before[moved - 1];
  stayed[1] = before[moved][1];  // the step
  EXPECT_EQ(after[moved], stayed);
  after[moved] = before[moved];
  EXPECT_EQ(after, before);  // every other state as it was
  EXPECT_NE(again.out.find("(1 failed)"), std::string::npos) << again.out;
  EXPECT_NE(read_text(folder / "twin.runs.tsv").find(run + "\tfailed: twin: made to fail"),
            std::string::npos);
  fs::remove_all(folder);
}

TEST(DreamMethod, ShardsAreRefused) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = write_twin(folder, 0.02, dream_method(120));
  const Outcome o = fit({study.string(), "--shard", "1/2", "--quiet"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, study.string() +
                       ": a dream fit cannot be split into shards: each of its runs follows from "
                       "the ones before; run it whole, or use lhs, grid, morris or sobol\n");
  fs::remove_all(folder);
}

TEST(DreamMethod, TwinPosteriorCoversTheTrueValues) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = write_twin(folder, 0.02, dream_method(16000, 8));
  const Outcome o = fit({study.string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.find("not converged"), std::string::npos) << o.out;
  const auto rows = rows_of(read_text(folder / "twin.estimates.tsv"));
  ASSERT_EQ(rows.size(), 3u);
  // The posterior's columns after the local estimates at the optimum.
  const std::vector<std::string> posterior(rows[0].end() - 8, rows[0].end());
  EXPECT_EQ(rows[0][0], "parameter");
  EXPECT_EQ(posterior, (std::vector<std::string>{"map", "post_mean", "post_sd", "post_q2.5",
                                                 "post_q50", "post_q97.5", "rhat", "ess"}));
  for (const auto& row : {rows[1], rows[2]}) {
    const std::size_t at = row.size() - 8;  // map
    const double truth = row[0] == "E0" ? kTrueE0 : kTrueKfloc;
    EXPECT_LT(std::stod(row[at + 3]), truth) << row[0];
    EXPECT_GT(std::stod(row[at + 5]), truth) << row[0];
    EXPECT_LT(std::stod(row[at + 6]), 1.05) << row[0];
    EXPECT_GT(std::stod(row[at + 7]), 100) << row[0];
  }
  // About 95% of the observations inside the band with noise (160 of them:
  // a binomial sd of 1.7%).
  const std::size_t at = o.out.find(" observations (");
  ASSERT_NE(at, std::string::npos) << o.out;
  const double share = std::stod(o.out.substr(at + 15)) / 100;
  EXPECT_GT(share, 0.9) << o.out;
  EXPECT_LT(share, 0.99) << o.out;
  const auto band = rows_of(read_text(folder / "twin.predictive.tsv"));
  EXPECT_EQ(band[0], (std::vector<std::string>{"experiment", "time", "model_q2.5", "model_q50",
                                               "model_q97.5", "noisy_q2.5", "noisy_q50",
                                               "noisy_q97.5", "observed"}));
  EXPECT_EQ(band.size(), 1 + 161u);  // the initial line and every sub-step
  const std::string page = read_text(folder / "twin.fit.svg");
  for (const char* id :
       {"dream-trace-E0", "dream-histogram-KFLOC", "dream-pair-E0-KFLOC", "dream-band-twin"}) {
    EXPECT_NE(page.find(id), std::string::npos) << id;
  }
  EXPECT_NE(page.find(">E0: median "), std::string::npos);  // the posterior under the best values
  fs::remove_all(folder);
}

TEST(DreamMethod, PosteriorSdsAgreeWithTheLinearisedStandardErrors) {
  // Where the objective is smooth the posterior with a fixed sigma is nearly
  // the Gaussian of the Jacobian at the optimum, whose standard errors use
  // s = rmse sqrt(n / (n - k)): the posterior sd times s / sigma is the
  // standard error, within 25%.
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const double sigma = 0.01;
  const fs::path study = write_twin(
      folder, 0.02,
      "[method]\nname = \"dream\"\nruns = 16000\nseed = 3\n[likelihood]\nsigma = 0.01\n");
  const Outcome o = fit({study.string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::size_t at = o.out.find("best: run ");
  ASSERT_NE(at, std::string::npos);
  const std::string best = std::to_string(std::stoll(o.out.substr(at + 10)));
  const auto runs = rows_of(read_text(folder / "twin.runs.tsv"));
  const std::size_t rmse_column =
      std::find(runs[0].begin(), runs[0].end(), "twin.rmse") - runs[0].begin();
  double rmse = 0;
  for (const auto& row : runs) {
    if (row[0] == best) rmse = std::stod(row[rmse_column]);
  }
  const double n = 160, k = 2;
  const double s = rmse * std::sqrt(n / (n - k));
  const auto estimates = rows_of(read_text(folder / "twin.estimates.tsv"));
  auto column = [&](const char* name) {
    return std::find(estimates[0].begin(), estimates[0].end(), name) - estimates[0].begin();
  };
  for (std::size_t r = 1; r < estimates.size(); ++r) {
    const auto& row = estimates[r];
    ASSERT_EQ(row[column("status")], "ok") << row[0];
    const double ratio =
        std::stod(row[column("post_sd")]) * s / sigma / std::stod(row[column("std_error")]);
    EXPECT_NEAR(ratio, 1, 0.25) << row[0];
  }
  fs::remove_all(folder);
}

TEST(DreamMethod, SampledSigmaSettlesAtTheResidualsSpread) {
  // sigma sampled with the parameters: its posterior lies around the spread of
  // the best fit's residuals, and it gets a row of the estimates of its own.
  // The experiment's weight does not apply in a likelihood: a warning says so.
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const fs::path study = write_twin(folder, 0.02, dream_method(8000));
  std::string text = read_text(study);
  text.replace(text.find("sigma = { absolute = 1e-4, relative = 0.02 }"), 44,
               "sigma = { min = 1e-4, max = 1 }");
  text.replace(text.find("input = \"twin.in\""), 17, "input = \"twin.in\"\nweight = 2");
  write_text(study, text);
  const Outcome o = fit({study.string(), "--quiet"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("fit.toml:2: weight does not apply in a likelihood"), std::string::npos)
      << o.out;
  const auto estimates = rows_of(read_text(folder / "twin.estimates.tsv"));
  ASSERT_EQ(estimates.size(), 4u);
  const auto& sigma = estimates[3];
  EXPECT_EQ(sigma[0], "sigma");
  const std::size_t at = sigma.size() - 8;  // map
  // The rmse of the most likely run, from the console's metrics of it.
  const std::size_t row = o.out.find("\ntwin ");
  ASSERT_NE(row, std::string::npos) << o.out;
  const double rmse = std::stod(o.out.substr(row + 5));
  EXPECT_LT(std::stod(sigma[at + 3]), rmse);
  EXPECT_GT(std::stod(sigma[at + 5]), rmse);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
