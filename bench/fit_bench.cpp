// Runs per second of a fit: in one process on one thread and on every core,
// against the wrapped way (one lumora process per parameter set, with a
// parameter file, the metric read back from its .dat). The case is a flume
// run of 2,000 one-minute lines (MODE 12) with synthetic measurements.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>

#include "fit/dream.h"
#include "fit/method.h"
#include "fit/parameter_space.h"
#include "fit/pool.h"
#include "fit/problem.h"
#include "fit/results.h"
#include "fit/runner.h"
#include "fit/samplers.h"
#include "fit/store.h"
#include "fit/study.h"

extern char** environ;

namespace lumora::fit {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 2000;

// Stress rising in steps of 0.1 Pa every 20 minutes to 0.6 Pa, then an hour
// at rest, over and over; the measurements are the model's own with the
// default parameters, times a slow wobble.
std::string flume_input() {
  std::string text = "Flume: stress steps and rest, 2000 one-minute lines (MODE 12)\n";
  text +=
      "12  0.3  30.  15.  0.0  0.0  0.0  0.0  0.01  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  "
      "0.0  0.0  0.0  0.0  0.0  0.0  0.0  4  0.0  0.002  0.01  0.05  0.1  0.2  0.4  0.8  150.  "
      "250.  350.  450.\n";
  std::string lines;
  std::vector<double> stress;
  for (int i = 0; i < kLines; ++i) {
    const int minute = i % 180;
    stress.push_back(minute < 120 ? 0.1 * (1 + minute / 20) : 0.0);
    char line[48];
    std::snprintf(line, sizeof line, "60  %.2f  -1\n", stress.back());
    lines += line;
  }
  MemorySink rows;
  Simulation(Parameters(), Case::from_text(text + lines)).run(rows);
  std::string measured;
  for (int i = 0; i < kLines; ++i) {
    const double ssc =
        rows.rows()[static_cast<std::size_t>(i) + 1][7] * (1 + 0.1 * std::sin(i * 0.01));
    char line[64];
    std::snprintf(line, sizeof line, "60  %.2f  %.9g\n", stress[static_cast<std::size_t>(i)], ssc);
    measured += line;
  }
  return text + measured;
}

struct Setup {
  fs::path folder;
  Study study;
  std::unique_ptr<Problem> problem;
  Design design;

  Setup() {
    folder = fs::temp_directory_path() / ("lumora-fit-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "flume.in") << flume_input();
    std::ofstream(folder / "fit.toml") << R"([[experiment]]
input = "flume.in"
[parameters]
E0 = { min = 1e-6, max = 1e-4, scale = "log" }
KFLOC = { min = 0.0005, max = 0.005 }
RKERO = { min = 3, max = 9 }
[method]
name = "lhs"
runs = 4096
seed = 1
)";
    study = read_study(folder / "fit.toml");
    problem = std::make_unique<Problem>(study);
    design = latin_hypercube(4096, study.fitted.size(), study.seed);
  }
  ~Setup() { fs::remove_all(folder); }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void BM_FitInProcess(benchmark::State& state) {
  Setup& s = setup();
  const int threads = static_cast<int>(state.range(0));
  const std::size_t runs = static_cast<std::size_t>(32 * threads);
  std::size_t offset = 0;
  std::int64_t done = 0;
  for (auto _ : state) {
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < runs; ++i, offset = (offset + 1) % s.design.size()) {
      const double* point = s.design.point(offset);
      jobs.push_back({static_cast<std::int64_t>(offset), {point, point + s.design.dimensions}});
    }
    evaluate(*s.problem, jobs, threads, [&](RunRecord&& record) {
      benchmark::DoNotOptimize(record.objective);
      ++done;
    });
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

// rmse of tconc against SSCmeasured over the data lines of a .dat file, as
// a wrapper script would read it: only the two columns it needs are parsed.
double rmse_of_dat(const fs::path& dat) {
  std::ifstream in(dat);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::getline(in, line);  // the initial line
  double sum = 0;
  int count = 0;
  while (std::getline(in, line)) {
    std::size_t at = 0;
    for (int tab = 0; tab < 7; ++tab) at = line.find('\t', at) + 1;
    const double tconc = std::strtod(line.c_str() + at, nullptr);
    const double measured = std::strtod(line.c_str() + line.rfind('\t') + 1, nullptr);
    if (measured >= 0) {
      sum += (tconc - measured) * (tconc - measured);
      ++count;
    }
  }
  return std::sqrt(sum / count);
}

void BM_FitWrapped(benchmark::State& state) {
  Setup& s = setup();
  std::size_t offset = 0;
  std::int64_t done = 0;
  const std::string input = (s.folder / "flume.in").string();
  const std::string out = (s.folder / "wrapped").string();
  const std::string params = (s.folder / "wrapped.cst").string();
  for (auto _ : state) {
    const double* point = s.design.point(offset);
    offset = (offset + 1) % s.design.size();
    std::ofstream(params) << best_parameter_file(*s.problem, to_values(s.study.fitted, point));
    const char* argv[] = {LUMORA_BINARY, input.c_str(), out.c_str(), params.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, LUMORA_BINARY, nullptr, nullptr, const_cast<char**>(argv), environ) !=
        0) {
      state.SkipWithError("cannot start lumora");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    benchmark::DoNotOptimize(rmse_of_dat(out + ".dat"));
    ++done;
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

// A method's own cost: its design or driver and its analysis, each run a
// stand-in objective of fixed cost (about 50 us, a short model run) on one
// thread, so that the runs per second of the methods compare their overhead.
class StandIn final : public RunSession {
 public:
  void run(const std::vector<Job>& jobs) override {
    for (const Job& job : jobs) {
      double f = 0;
      for (int i = 0; i < 4000; ++i) f += std::sin(f + job.unit[0] + i);
      // A bowl with the work's result in its last digits, so it is not optimised away.
      double bowl = 1e-12 * f;
      for (double x : job.unit) bowl += (x - 0.3) * (x - 0.3);
      objectives_[job.id] = bowl;
    }
  }
  std::optional<RunOutcome> stored(std::int64_t) const override { return std::nullopt; }
  int threads() const override { return 1; }
  void store(std::vector<RunRecord>&& records) override {
    for (const RunRecord& record : records) objectives_[record.id] = record.objective;
  }
  void note(std::string) override {}
  double objective(std::int64_t id) const override {
    const auto found = objectives_.find(id);
    return found == objectives_.end() ? std::nan("") : found->second;
  }
  std::size_t size() const { return objectives_.size(); }
  FitResult result() const {
    FitResult out;
    for (const auto& [id, f] : objectives_) {
      RunRecord run;
      run.id = id;
      run.ok = true;
      run.objective = f;
      out.runs.add(run);
    }
    return out;
  }

 private:
  std::map<std::int64_t, double> objectives_;
};

void BM_MethodOwnCost(benchmark::State& state, const char* method) {
  Setup& s = setup();
  const fs::path path = s.folder / (std::string(method) + ".toml");
  const char* runs = std::string_view(method) == "grid"     ? "16"
                     : std::string_view(method) == "morris" ? "1024"
                     : std::string_view(method) == "sobol"  ? "1024"
                                                            : "4096";
  std::ofstream(path) << "[[experiment]]\ninput = \"flume.in\"\n[parameters]\n"
                         "E0 = { min = 1e-6, max = 1e-4, scale = \"log\" }\n"
                         "KFLOC = { min = 0.0005, max = 0.005 }\nRKERO = { min = 3, max = 9 }\n"
                         "[method]\nname = \""
                      << method << "\"\nruns = " << runs << "\n";
  const Study study = read_study(path);
  const Problem problem(study);
  std::int64_t done = 0;
  for (auto _ : state) {
    StandIn session;
    const MethodEntry& entry = *study.method;
    Design design;
    if (entry.drive) {
      entry.drive(session, problem);
    } else {
      design = entry.design(study);
      std::vector<Job> jobs;
      for (std::size_t i = 0; i < design.size(); ++i) {
        jobs.push_back({static_cast<std::int64_t>(i),
                        {design.point(i), design.point(i) + design.dimensions}});
      }
      session.run(jobs);
    }
    if (entry.analyse) {
      FitResult result = session.result();
      result.method_runs = session.size();
      entry.analyse(problem, design, result);
      benchmark::DoNotOptimize(result.sensitivity.values.data());
    }
    done += static_cast<std::int64_t>(session.size());
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(BM_MethodOwnCost, lhs, "lhs")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MethodOwnCost, grid, "grid")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MethodOwnCost, morris, "morris")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MethodOwnCost, sobol, "sobol")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MethodOwnCost, dds, "dds")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MethodOwnCost, sceua, "sceua")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FitInProcess)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->UseRealTime()
    ->MinTime(1.0)  // s: a machine shared with other work needs long samples
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitWrapped)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

// The samplers' own cost: model runs per second with a stand-in objective of
// fixed cost (about 40 us of arithmetic, a twentieth of a flume run) on 3
// parameters, lhs's design against dream's chains (8 chains; proposals outside
// the box are no run).
double stand_in(const double* point) {
  double x = 0;
  for (int i = 0; i < 20000; ++i) x = x * 0.999 + point[i % 3];
  return -1e-6 * x * x;
}

void BM_SamplerLhs(benchmark::State& state) {
  std::int64_t done = 0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    const Design design = latin_hypercube(1024, 3, seed++);
    for (std::size_t i = 0; i < design.size(); ++i) {
      benchmark::DoNotOptimize(stand_in(design.point(i)));
      ++done;
    }
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

void BM_SamplerDream(benchmark::State& state) {
  std::int64_t done = 0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    Dream dream(Prior({uniform_prior(1), uniform_prior(1), uniform_prior(1)}), 8, seed++);
    std::vector<double> densities(8);
    for (int step = 0; step < 128; ++step) {
      const std::vector<DreamProposal> proposals = dream.propose();
      for (std::size_t c = 0; c < proposals.size(); ++c) {
        if (!proposals[c].needs_density) continue;
        densities[c] = stand_in(proposals[c].point.data());
        ++done;
      }
      dream.advance(proposals, densities);
    }
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SamplerLhs)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplerDream)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);

// A whole dream study on the flume as the program runs it (its store
// included, no prediction band), 8 chains of 512 steps, on 1 to 8 threads: at
// most one run a chain per step, so it scales up to the number of chains.
void BM_DreamFlume(benchmark::State& state) {
  Setup& s = setup();
  std::ofstream(s.folder / "dream.toml") << R"([[experiment]]
input = "flume.in"
[parameters]
E0 = { min = 1e-6, max = 1e-4, scale = "log" }
KFLOC = { min = 0.0005, max = 0.005 }
RKERO = { min = 3, max = 9 }
[method]
name = "dream"
runs = 4096
chains = 8
predictive_runs = 0
[likelihood]
sigma = { absolute = 0.005, relative = 0.03 }
)";
  const Problem problem(read_study(s.folder / "dream.toml"));
  const int threads = static_cast<int>(state.range(0));
  std::int64_t done = 0;
  for (auto _ : state) {
    Store store(s.folder / "dream.fit.sqlite", problem, fingerprint(problem), true);
    done += static_cast<std::int64_t>(run_fit(problem, store, threads, {}).runs.size());
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
}

BENCHMARK(BM_DreamFlume)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

// A whole study of a method on the flume as the program runs it (run_fit into
// a fresh store, the analysis included), on 1 to all threads: what a user
// gets, thread start-up, the store and the batch's tail included. Studies of
// 8,000 to 10,240 runs on the 3 parameters of the flume above (about 6 s on
// one thread), long enough that the store's creation and the analysis weigh
// as in a real study; sceua's 4 complexes (its default) run at most 4 runs at
// a time, and it ends on its own after about 800 runs. Alone:
// fit_bench --benchmark_filter=Study
const char* study_runs(std::string_view method) {
  if (method == "grid") return "20";      // levels: 8,000 runs
  if (method == "morris") return "2048";  // trajectories: 8,192 runs
  if (method == "sobol") return "2048";   // base rows: 10,240 runs
  if (method == "sceua") return "2048";   // its budget
  return "8192";                          // lhs
}

// s of CPU time of every thread of the process so far, user and system.
double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_Study(benchmark::State& state, const char* method) {
  Setup& s = setup();
  const fs::path path = s.folder / (std::string("study-") + method + ".toml");
  std::ofstream(path) << "[[experiment]]\ninput = \"flume.in\"\n[parameters]\n"
                         "E0 = { min = 1e-6, max = 1e-4, scale = \"log\" }\n"
                         "KFLOC = { min = 0.0005, max = 0.005 }\nRKERO = { min = 3, max = 9 }\n"
                         "[method]\nname = \""
                      << method << "\"\nruns = " << study_runs(method) << "\nseed = 1\n";
  const Problem problem(read_study(path));
  const int threads = static_cast<int>(state.range(0));
  const fs::path store_path = s.folder / (std::string("study-") + method + ".fit.sqlite");
  std::int64_t done = 0;
  const double cpu_before = process_cpu_seconds();
  for (auto _ : state) {
    Store store(store_path, problem, fingerprint(problem), true);
    const FitResult result = run_fit(problem, store, threads, {});
    benchmark::DoNotOptimize(result.best);
    done += static_cast<std::int64_t>(result.runs.size());
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
  // The process's CPU time a run, every thread's: the same on 1 and on many
  // threads when the process adds no work of its own, so that fewer runs a
  // second than linear then come from a machine busy with other work.
  state.counters["cpu_us_per_run"] =
      1e6 * (process_cpu_seconds() - cpu_before) / static_cast<double>(std::max<std::int64_t>(done, 1));
}

int all_threads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void study_threads(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 2, 4, 8}) {
    if (threads < all_threads()) b->Arg(threads);
  }
  b->Arg(all_threads());
}

BENCHMARK_CAPTURE(BM_Study, lhs, "lhs")
    ->Apply(study_threads)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Study, grid, "grid")
    ->Apply(study_threads)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Study, morris, "morris")
    ->Apply(study_threads)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Study, sobol, "sobol")
    ->Apply(study_threads)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Study, sceua, "sceua")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora::fit
