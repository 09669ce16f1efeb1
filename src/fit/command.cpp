#include "fit/command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "fit/fit_error.h"
#include "fit/page.h"
#include "fit/problem.h"
#include "fit/progress.h"
#include "fit/results.h"
#include "fit/runner.h"
#include "fit/spec.h"
#include "fit/store.h"
#include "fit/uncertainty.h"
#include "lumora/lumora.h"

#ifndef LUMORA_VERSION
#define LUMORA_VERSION "unknown"
#endif

namespace lumora::fit {

namespace {

std::filesystem::path with_suffix(const std::filesystem::path& base, const std::string& suffix) {
  return std::filesystem::path(base.string() + suffix);
}

void fit(const std::string& spec_path, int threads, bool show_progress, bool fresh,
         std::ostream& out, std::ostream& err) {
  const Spec spec = read_spec(spec_path);
  const Problem problem(spec);  // checks every experiment; nothing written before this
  Store store(with_suffix(spec.out, ".fit.sqlite"), problem, fingerprint(problem), fresh);
  Progress progress(err);
  ProgressReport report;
  if (show_progress) {
    report = [&](std::size_t done, std::size_t total, double best) {
      progress.update(done, total, best);
    };
  }
  const FitResult result = run_fit(problem, store, threads, report);
  progress.finish();

  write_runs_table(with_suffix(spec.out, ".runs.tsv"), problem, result.runs);
  Behavioural behavioural;
  LocalUncertainty uncertainty;
  if (result.best) {
    const RunRecord& best = result.runs[*result.best];
    write_file(with_suffix(spec.out, ".best.cst"), best_parameter_file(problem, best.values));
    behavioural =
        behavioural_set(result.runs, best.objective, spec.behavioural_share, spec.fitted.size());
    uncertainty = local_uncertainty(problem, best.values);
  }
  if (!result.morris.empty() || !result.sobol.empty()) {
    write_file(with_suffix(spec.out, ".sensitivity.tsv"), sensitivity_table(problem, result));
  }
  write_file(with_suffix(spec.out, ".fit.svg"), fit_page(problem, result));
  out << summary(problem, result, behavioural, uncertainty);
}

}  // namespace

std::string parameter_list() {
  const Parameters defaults;
  std::string out = "key\tdefault\tunit\tfit\tdomain\tmeaning\n";
  for (const ParameterInfo& info : parameter_table()) {
    char value[32];
    std::snprintf(value, sizeof value, "%.10g", defaults.get(info.key));
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a + b + ... chain.
    for (std::string_view cell : {info.key, std::string_view(value), info.unit,
                                  std::string_view(info.integer ? "fixed only" : "yes"),
                                  info.domain}) {
      out.append(cell);
      out.push_back('\t');
    }
    out.append(info.meaning);
    out.push_back('\n');
  }
  return out;
}

int fit_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool err_is_terminal) {
  CLI::App app(
      "Calibrates the Lumora model against measured concentrations and finds which "
      "parameters matter.",
      "lumora-fit");
  std::string spec_path;
  int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool quiet = false, fresh = false, list = false, version = false;
  app.add_option("spec", spec_path, "the fit's spec (TOML)");
  app.add_option("--threads", threads, "threads to run on (default: every core)")
      ->check(CLI::Range(1, 4096));
  app.add_flag("--quiet", quiet, "no progress line");
  app.add_flag("--fresh", fresh, "start again, discarding the runs stored for another spec");
  app.add_flag("--list-parameters", list, "list the 29 parameters and exit");
  app.add_flag("--version", version, "print the version and exit");
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    err << "lumora-fit: " << error.what() << "\n";
    return 1;
  }
  if (version) {
    out << "lumora-fit " << LUMORA_VERSION << "\n";
    return 0;
  }
  if (list) {
    out << parameter_list();
    return 0;
  }
  if (spec_path.empty()) {
    err << "lumora-fit: name a spec file (lumora-fit SPEC.toml), or see lumora-fit --help\n";
    return 1;
  }
  try {
    fit(spec_path, threads, err_is_terminal && !quiet, fresh, out, err);
  } catch (const FitError& error) {
    err << error.what() << "\n";
    return 1;
  } catch (const Error& error) {
    err << spec_path << ": " << trimmed(error.what()) << "\n";
    return 1;
  } catch (const std::exception& error) {
    err << spec_path << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace lumora::fit
