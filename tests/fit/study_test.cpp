/*
 * Checks how read_study() turns a TOML file into a Study: paths resolved against the study's
 * folder, defaults for omitted keys, parameters sorted into fitted and fixed, and errors that name
 * the file and line. The tests write a study into a temporary folder, read it back and compare
 * fields or the full text of a FitError. The input, parameter and observation files they name are
 * never created, so reading a study must not depend on their being there.
 */
#include "fit/study.h"

#include <gtest/gtest.h>

#include "fit/fit_error.h"
#include "fit/method.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

// Sets keys to values that differ from the defaults where the next test shows one, such as "kge"
// for "rmse" and 0.1 for 0.05, so a key that was ignored would show.
TEST(Study, ReadsEveryKeyWithPathsFromItsFolder) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  write_text(folder / "cal.toml", R"(
out = "results/flume"
[[experiment]]
input = "a.in"
params = "base.cst"
observed = "ssc.tsv"
quantity = "c5"
weight = 2.5
window = [0, 7200]
[[experiment]]
input = "sub/a.in"
[objective]
metric = "kge"
behavioural = 0.1
[parameters]
TEROA = { min = 0.1, max = 2.0 }
E0 = { min = 1e-6, max = 1e-4, scale = "log" }
RHOMUD = { value = 60 }
WSCLAY = 4
[method]
name = "sobol"
runs = 64
seed = 9
polish = "neldermead"
polish_runs = 30
)");
  const Study study = read_study(folder / "cal.toml");
  EXPECT_EQ(study.out, folder / "results/flume");
  ASSERT_EQ(study.experiments.size(), 2u);
  const ExperimentPlan& a = study.experiments[0];
  EXPECT_EQ(a.input, folder / "a.in");
  EXPECT_EQ(a.params, folder / "base.cst");
  EXPECT_EQ(a.observed, folder / "ssc.tsv");
  EXPECT_EQ(a.quantity, "c5");
  EXPECT_EQ(a.weight, 2.5);
  EXPECT_EQ(*a.window_begin, 0);
  EXPECT_EQ(*a.window_end, 7200);
  EXPECT_EQ(a.where, (folder / "cal.toml").string() + ":3");
  // Labels name the metric columns: the input's stem, made unique.
  EXPECT_EQ(a.label, "a");
  // "a.in" and "sub/a.in" share the stem "a", so the second gets a suffix.
  EXPECT_EQ(study.experiments[1].label, "a_2");
  // The second experiment gives just its input, so these are the defaults.
  EXPECT_EQ(study.experiments[1].quantity, "tconc");
  EXPECT_TRUE(study.experiments[1].params.empty());
  EXPECT_EQ(metric_name(study.metric), "kge");
  EXPECT_EQ(study.behavioural_share, 0.1);
  // In the order of the parameter file, not of the study.
  ASSERT_EQ(study.fitted.size(), 2u);
  EXPECT_EQ(study.fitted[0].key, "E0");
  EXPECT_EQ(study.fitted[0].scale, Scale::log);
  EXPECT_EQ(study.fitted[1].key, "TEROA");
  // TEROA names no scale, which means linear.
  EXPECT_EQ(study.fitted[1].scale, Scale::linear);
  // A fixed parameter can be written as a table with `value` or as a bare number; RHOMUD and
  // WSCLAY cover both forms.
  ASSERT_EQ(study.fixed.size(), 2u);
  EXPECT_EQ(study.fixed[0].key, "RHOMUD");
  EXPECT_EQ(study.fixed[1].key, "WSCLAY");
  EXPECT_EQ(study.fixed[1].value, 4);
  EXPECT_EQ(study.method->name, "sobol");
  EXPECT_EQ(study.runs, 64);
  EXPECT_EQ(study.seed, 9u);
  EXPECT_EQ(study.polish, Polish::neldermead);
  EXPECT_EQ(study.polish_runs, 30);
  std::filesystem::remove_all(folder);
}

TEST(Study, DefaultsAndTheOutOfItsOwnName) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  write_text(folder / "mine.toml",
             "[[experiment]]\ninput = \"a.in\"\n[parameters]\nE0 = { min = 1e-6, max = 1e-4 }\n");
  const Study study = read_study(folder / "mine.toml");
  // Without an `out` key the results take the study's path less its extension: mine.toml gives
  // mine.
  EXPECT_EQ(study.out, folder / "mine");
  EXPECT_EQ(metric_name(study.metric), "rmse");
  EXPECT_EQ(study.method->name, "lhs");
  EXPECT_EQ(study.polish, Polish::none);
  EXPECT_EQ(study.behavioural_share, 0.05);
  // No window is an unset optional, not a window starting at 0.
  EXPECT_FALSE(study.experiments[0].window_begin);
  std::filesystem::remove_all(folder);
}

TEST(Study, ObservationsAsATableOfNamedColumnsWithAStart) {
  const testing_files::TempFolder folder_scratch;
  const std::filesystem::path folder = folder_scratch.path();
  const std::string head = "[[experiment]]\ninput = \"a.in\"\n";
  const std::string tail = "\n[parameters]\nE0 = { min = 1e-6, max = 1e-4 }\n";
  write_text(folder / "s.toml", head +
                                    "observed = { file = \"ssc.csv\", time = \"Date\", value = "
                                    "\"SSC_mg_l\", scale = 0.001, weight = \"w\" }\n"
                                    "start = \"2026-03-01T00:00:00Z\"" +
                                    tail);
  // A copy, because the Study returned here is a temporary: a reference into its experiments would
  // dangle after this statement.
  const ExperimentPlan plan = read_study(folder / "s.toml").experiments[0];
  EXPECT_EQ(plan.observed, folder / "ssc.csv");
  const ObservationFormat& f = plan.observed_format;
  EXPECT_EQ(f.where, (folder / "s.toml").string() + ":3");
  EXPECT_EQ(std::vector<std::string>({f.time, f.value, f.weight}),
            std::vector<std::string>({"Date", "SSC_mg_l", "w"}));
  EXPECT_EQ(f.scale, 0.001);
  // The start as seconds since 1970 in UTC: 20513 days of 86400 s.
  EXPECT_EQ(f.start, 1772323200.0);

  // Pairs of the lines put into the study and the end of the message expected, from the line
  // number on.
  const std::pair<std::string, std::string> bad[] = {
      {"observed = { file = \"o.csv\", colour = 1 }", ":3: unknown key \"colour\" in observed"},
      {"observed = { time = \"t\" }", ":3: observed needs its file (file = \"...\")"},
      {"observed = { file = \"o.csv\", scale = 0 }",
       ":3: observed.scale must be a finite number greater than 0"},
      {"observed = \"o.csv\"\nstart = \"1 March\"",
       ":4: start = \"1 March\" is no ISO 8601 time such as \"2026-03-01T00:00:00Z\""},
      {"start = \"2026-03-01\"", ":3: start dates the observations: it needs observed"},
  };
  for (const auto& [lines, message] : bad) {
    // `head` and `tail` were accepted above, so the error can come only from the lines between
    // them.
    write_text(folder / "s.toml", head + lines + tail);
    try {
      read_study(folder / "s.toml");
      ADD_FAILURE() << lines;
    } catch (const FitError& error) {
      EXPECT_EQ(error.what(), (folder / "s.toml").string() + message);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
