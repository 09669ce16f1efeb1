/*
 * Runs the lumora-fit command line: fit_command parses the arguments and starts a whole fit, one
 * shard, a merge of shards or the writing of Slurm scripts. Each of these reads the study, refuses
 * to write over its inputs and builds the Problem before it makes a file. A shard fills a store of
 * its own, and a merge gathers such stores into one; a fit and a merge both end in finish_fit.
 * Failures travel as exceptions to fit_command, which turns them into an exit code.
 */
#include "fit/command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "fit/fit_error.h"
#include "fit/interrupt.h"
#include "fit/merge.h"
#include "fit/method.h"
#include "fit/page.h"
#include "fit/problem.h"
#include "fit/progress.h"
#include "fit/result_files.h"
#include "fit/results.h"
#include "fit/runner.h"
#include "fit/shard.h"
#include "fit/slurm.h"
#include "fit/store.h"
#include "fit/study.h"
#include "fit/threads.h"
#include "fit/uncertainty.h"
#include "lumora/lumora.h"

#ifndef LUMORA_VERSION
#define LUMORA_VERSION "unknown"
#endif

namespace lumora::fit {

namespace {

// Filled by position in fit_command, so a change in the order of these members must be made there
// too.
struct RunOptions {
  int threads = 1;
  bool show_progress = false;
  bool fresh = false;
};

// The runs the store does not hold yet (of the shard, if one), with the
// progress line if asked for.
FitResult run_with_progress(const Problem& problem, Store& store, const RunOptions& options,
                            std::ostream& err, std::optional<Shard> shard = std::nullopt) {
  // The report below holds progress by reference, so progress must outlive run_fit; without
  // show_progress the report stays empty and progress is never updated.
  Progress progress(err);
  ProgressReport report;
  if (options.show_progress) {
    report = [&](std::size_t done, std::size_t total, double best, const std::string& note) {
      progress.update(done, total, best, note);
    };
  }
  try {
    FitResult result = run_fit(problem, store, options.threads, report, shard);
    progress.finish();
    return result;
  } catch (...) {
    progress.finish();  // the message gets a line of its own
    throw;
  }
}

// The runs the store does not hold yet, then the result files of the whole fit.
void finish_fit(const Problem& problem, Store& store, const RunOptions& options, std::ostream& out,
                std::ostream& err) {
  const Study& study = problem.study();
  const FitResult result = run_with_progress(problem, store, options, err);

  if (const std::string flat = flat_objective_warning(result); !flat.empty()) {
    err << study.path.string() << ": " << flat << "\n";
  }
  // Written before the check for a best run, so the runs can be looked at even when none of them
  // is best.
  write_runs_table(with_suffix(study.out, ".runs.tsv"), problem, store);
  // Both stay as made here when there is no best run, and uncertainty also for a summary study;
  // fit_page and summary below must cope with them in that state.
  Behavioural behavioural;
  LocalUncertainty uncertainty;
  if (result.best) {
    const RunRecord& best = result.best_run;
    write_file(with_suffix(study.out, ".best.cst"), best_parameter_file(problem, best.values));
    behavioural = behavioural_set(result.runs, best.objective, study.behavioural_share);
    // A summary has no residuals, and no optimum to speak of.
    if (!study.summary) {
      uncertainty = local_uncertainty(problem, best.values);
      EstimatesTable estimates = estimates_table(problem, uncertainty);
      if (study.method->estimate_columns)
        study.method->estimate_columns(problem, result, estimates);
      write_file(with_suffix(study.out, ".estimates.tsv"), estimates.tsv());
      write_file(with_suffix(study.out, ".correlations.tsv"),
                 correlations_tsv(problem, uncertainty));
    }
  }
  if (!result.sensitivity.empty()) {
    write_file(with_suffix(study.out, ".sensitivity.tsv"), sensitivity_table(problem, result));
  }
  if (study.method->write_files) study.method->write_files(problem, result, study.out);
  write_file(with_suffix(study.out, ".fit.svg"), fit_page(problem, result, uncertainty));
  // Printed once the files are written: a write that throws leaves no summary on out.
  out << summary(problem, result, behavioural, uncertainty);
  if (study.method->summary) out << study.method->summary(problem, result);
}

// A driver proposes each run from the ones before it: its runs cannot be split.
void refuse_driver(const Study& study, const std::string& what) {
  if (!study.method->drive) return;
  // The message names the methods that can be split, taken from the method table so that a new
  // design shows up without a change here.
  std::vector<std::string_view> designs;
  for (const MethodEntry* method : methods()) {
    if (method->design) designs.push_back(method->name);
  }
  std::string list;
  for (std::size_t i = 0; i < designs.size(); ++i) {
    // Three names a, b and c give "a, b or c": nothing goes before the first, a comma before the
    // second and " or " before the last. Two names give "a or b".
    list += (i == 0 ? "" : i + 1 == designs.size() ? " or " : ", ") + std::string(designs[i]);
  }
  throw FitError(study.path.string() + ": a " + std::string(study.method->name) +
                 " fit cannot be " + what +
                 ": each of its runs follows from the ones before; run it whole, or use " + list);
}

// A store made with an older design of the study's method is refused with a
// word on why, before the store's own check of the study (which would only
// say that the study differs).
void refuse_older_design(const std::filesystem::path& path, const Problem& problem, bool fresh) {
  const std::vector<std::string> older = older_design_fingerprints(problem);
  // With --fresh the stored runs are discarded, so their design does not matter; with no older
  // design or no file there is nothing to compare.
  if (fresh || older.empty() || !std::filesystem::exists(path)) return;
  std::string hash;
  try {
    // Opened read-only for its hash alone; this temporary store is gone by the end of the
    // statement, before the caller opens the same path to write.
    hash = Store(path, problem, Store::ReadOnly{}).hash();
  } catch (const FitError&) {
    return;  // not a store: the store says so
  }
  if (std::find(older.begin(), older.end(), hash) != older.end()) {
    throw FitError(path.string() + " was made with another " +
                   std::string(problem.study().method->name) + " design: run with --fresh");
  }
}

Store open_store(const std::filesystem::path& path, const Problem& problem, bool fresh,
                 std::optional<Shard> shard = std::nullopt) {
  refuse_older_design(path, problem, fresh);
  return Store(path, problem, study_fingerprint(problem), fresh, shard);
}

// The runs stay in BASE.fit.sqlite, so a fit that was stopped goes on from there when it is run
// again without --fresh.
void fit(const std::string& study_path, const RunOptions& options, std::ostream& out,
         std::ostream& err) {
  const Study study = read_study(study_path);
  refuse_overwriting_inputs(study, fit_result_files(study));
  const Problem problem(study);  // checks every experiment; nothing written before this
  problem.warn(err);
  Store store = open_store(with_suffix(study.out, ".fit.sqlite"), problem, options.fresh);
  finish_fit(problem, store, options, out, err);
}

// Runs one shard into its own store and stops there, without finish_fit: the tables and the page
// need the runs of every shard and are left to merge.
void fit_shard(const std::string& study_path, const Shard& shard, const RunOptions& options,
               std::ostream& out, std::ostream& err) {
  const Study study = read_study(study_path);
  refuse_driver(study, "split into shards");
  const std::filesystem::path path = shard_store_path(study.out, shard);
  refuse_overwriting_inputs(study, store_files(path));
  const Problem problem(study);
  problem.warn(err);
  Store store = open_store(path, problem, options.fresh, shard);
  const FitResult result = run_with_progress(problem, store, options, err, shard);
  out << shard_name(shard) << ": " << result.runs.size() << " runs in " << path.string() << "\n";
}

// Copies the shards' runs into the store of the whole fit, then finishes it like a plain fit. The
// fingerprint is worked out once and serves both the check of the shards and the new store.
void merge(const std::string& study_path, const std::vector<std::string>& stores,
           const RunOptions& options, std::ostream& out, std::ostream& err) {
  const Study study = read_study(study_path);
  refuse_driver(study, "merged from shards");
  refuse_overwriting_inputs(study, fit_result_files(study));
  const Problem problem(study);
  problem.warn(err);
  const std::string hash = study_fingerprint(problem);
  // Every check before the first file is written.
  const std::vector<std::filesystem::path> shards = checked_shards(
      problem, hash, std::vector<std::filesystem::path>(stores.begin(), stores.end()));
  refuse_older_design(with_suffix(study.out, ".fit.sqlite"), problem, options.fresh);
  Store store(with_suffix(study.out, ".fit.sqlite"), problem, hash, options.fresh);
  // Row by row into one transaction: the merged store has every run or none.
  store.add([&](const Store::RunSink& add) {
    each_merged_run(problem, shards, [&](RunRecord&& run) { add(run); });
  });
  // The store now holds the shards' runs, so run_fit has only the remaining ones to do, such as
  // the polish that shards leave out.
  finish_fit(problem, store, options, out, err);
}

void slurm(const std::string& study_path, const SlurmOptions& options, std::ostream& out) {
  const Study study = read_study(study_path);
  refuse_driver(study, "split into array tasks");
  // Absolute paths go into the scripts, so that they hold whatever directory a job starts in.
  const std::filesystem::path base = std::filesystem::absolute(study.out).lexically_normal();
  refuse_overwriting_inputs(study, {array_script_path(base), merge_script_path(base)});
  const Problem problem(study);  // a study the tasks would reject is refused now
  problem.warn(out);
  // On Linux this link names the program now running, so the jobs start the same file;
  // read_symlink throws when it cannot read the link, before either script is written.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const SlurmJobs jobs =
      slurm_jobs(program, std::filesystem::absolute(study.path).lexically_normal(), base, options);
  write_file(array_script_path(base), jobs.array_script);
  write_file(merge_script_path(base), jobs.merge_script);
  out << "wrote " << array_script_path(base).string() << " (task I runs shard I of "
      << options.array << ") and " << merge_script_path(base).string() << "\n"
      << "submit the study (the merge runs once every task has ended, and names the shards "
         "missing):\n  "
      << jobs.submit << "\n"
      << "run task I again (its shard resumes), with a new merge behind it:\n  " << jobs.resubmit
      << "\n";
}

}  // namespace

// Makes a header line, then one line per parameter with six tab-separated cells. The defaults are
// read from a newly made Parameters, so the list cannot drift from them.
std::string parameter_list() {
  const Parameters defaults;
  std::string out = "key\tdefault\tunit\tfit\tdomain\tmeaning\n";
  for (const ParameterInfo& info : parameter_table()) {
    char value[32];
    // At ten digits the longest finite number, such as -1.234567891e-308, takes 17 characters and
    // the ending null, well within 32.
    std::snprintf(value, sizeof value, "%.10g", defaults.get(info.key));
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a + b + ... chain.
    for (std::string_view cell :
         {info.key, std::string_view(value), info.unit,
          std::string_view(info.integer ? "fixed only" : "yes"), info.domain}) {
      out.append(cell);
      out.push_back('\t');
    }
    out.append(info.meaning);
    out.push_back('\n');
  }
  return out;
}

// Returns the exit code: 0 when done, 1 for a bad command line or a failure, 128 plus the signal
// number when interrupted. The program's name must not be in args: CLI11 would read it as the
// study.
int fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool err_is_terminal) {
  CLI::App app(
      "Calibrates the Lumora model against measured concentrations and finds which "
      "parameters matter.",
      "lumora-fit");
  std::string study_path;
  int threads = default_threads();
  bool quiet = false, fresh = false, list = false, version = false;
  // Not marked as required, because --version, --list-parameters and the subcommands do without
  // it; a missing study is refused after the parse.
  app.add_option("study", study_path, "the study file of the fit (TOML)");
  app.add_option("--threads", threads,
                 "threads to run on (default: the CPUs this process may use, or "
                 "SLURM_CPUS_PER_TASK if fewer)")
      ->check(CLI::Range(1, 4096));
  app.add_flag("--quiet", quiet, "no progress line");
  app.add_flag("--fresh", fresh, "start again, discarding the runs stored for another study");
  app.add_flag("--list-parameters", list, "list the 29 parameters and exit");
  app.add_flag("--version", version, "print the version and exit");
  std::string shard_text;
  app.add_option("--shard", shard_text,
                 "run only shard I of N of the sampling design, into BASE.shard-I-of-N.sqlite "
                 "(no polish: the merge does it)")
      ->type_name("I/N");

  CLI::App* merge_app = app.add_subcommand(
      "merge", "merge the shards' stores into the results of the whole fit, then polish");
  merge_app->fallthrough();  // --threads, --quiet and --fresh as for a fit
  std::string merge_study;
  std::vector<std::string> stores;
  merge_app->add_option("study", merge_study, "the study file (TOML)")->required();
  merge_app->add_option("stores", stores, "the shards' stores, BASE.shard-I-of-N.sqlite");

  CLI::App* slurm_app = app.add_subcommand(
      "slurm",
      "write the study as a Slurm job array and a merge job, and print how to submit them");
  std::string slurm_study;
  SlurmOptions slurm_options;
  slurm_app->add_option("study", slurm_study, "the study file (TOML)")->required();
  slurm_app->add_option("--array", slurm_options.array, "array tasks, one shard each")
      ->required()
      ->check(CLI::Range(1, 1000000));
  slurm_app->add_option("--partition", slurm_options.partition, "the partition to run in");
  slurm_app->add_option("--time", slurm_options.time, "time limit of each job")
      ->type_name("HH:MM:SS");
  slurm_app->add_option("--cpus", slurm_options.cpus, "cores per task: the threads of its shard")
      ->check(CLI::Range(1, 4096));
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    // CallForHelp is itself a ParseError in CLI11, so it has to be caught first, or --help would
    // end as an error with code 1.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    err << "lumora-fit: " << error.what() << "\n";
    return 1;
  }
  // Answered before a study is asked for; with both flags given, only the version is printed.
  if (version) {
    out << "lumora-fit " << LUMORA_VERSION << "\n";
    return 0;
  }
  if (list) {
    out << parameter_list();
    return 0;
  }
  // The progress line needs a terminal as well as no --quiet: in a log file its updates would pile
  // up.
  const RunOptions options{threads, err_is_terminal && !quiet, fresh};
  const bool merging = merge_app->parsed(), writing_jobs = slurm_app->parsed();
  if (merging && !shard_text.empty()) {
    err << "lumora-fit: --shard runs one shard of a fit; merge takes them all\n";
    return 1;
  }
  // From here on study_path is the study of whichever job runs, also in the message of a failure
  // below.
  if (merging) study_path = merge_study;
  if (writing_jobs) study_path = slurm_study;
  if (study_path.empty()) {
    err << "lumora-fit: name a study file (lumora-fit STUDY.toml), or see lumora-fit --help\n";
    return 1;
  }
  try {
    if (merging) {
      merge(study_path, stores, options, out, err);
    } else if (writing_jobs) {
      slurm(study_path, slurm_options, out);
    } else if (!shard_text.empty()) {
      fit_shard(study_path, parse_shard(shard_text), options, out, err);
    } else {
      fit(study_path, options, out, err);
    }
  } catch (const Interrupted& stopped) {
    // Shells report a process ended by a signal in the same way: SIGINT, number 2, gives 130.
    err << stopped.console();
    return 128 + stopped.signal();
  } catch (const std::exception& error) {
    // A FitError names its file and line already; any other failure is the
    // study's.
    const bool named = dynamic_cast<const FitError*>(&error) != nullptr;
    err << (named ? "" : study_path + ": ") << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace lumora::fit
