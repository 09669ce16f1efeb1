#include "fit/study.h"

#include <gtest/gtest.h>

#include "fit/method.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;

TEST(Study, ReadsEveryKeyWithPathsFromItsFolder) {
  const auto folder = fresh_folder("study");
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
  EXPECT_EQ(study.experiments[1].label, "a_2");
  EXPECT_EQ(study.experiments[1].quantity, "tconc");
  EXPECT_TRUE(study.experiments[1].params.empty());
  EXPECT_EQ(metric_name(study.metric), "kge");
  EXPECT_EQ(study.behavioural_share, 0.1);
  // In the order of the parameter file, not of the study.
  ASSERT_EQ(study.fitted.size(), 2u);
  EXPECT_EQ(study.fitted[0].key, "E0");
  EXPECT_EQ(study.fitted[0].scale, Scale::log);
  EXPECT_EQ(study.fitted[1].key, "TEROA");
  EXPECT_EQ(study.fitted[1].scale, Scale::linear);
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
  const auto folder = fresh_folder("study-defaults");
  write_text(folder / "mine.toml",
             "[[experiment]]\ninput = \"a.in\"\n[parameters]\nE0 = { min = 1e-6, max = 1e-4 }\n");
  const Study study = read_study(folder / "mine.toml");
  EXPECT_EQ(study.out, folder / "mine");
  EXPECT_EQ(metric_name(study.metric), "rmse");
  EXPECT_EQ(study.method->name, "lhs");
  EXPECT_EQ(study.polish, Polish::none);
  EXPECT_EQ(study.behavioural_share, 0.05);
  EXPECT_FALSE(study.experiments[0].window_begin);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
