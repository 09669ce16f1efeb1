// lumora-fit slurm: the scripts it writes, read whole; run by bash as Slurm
// would run them (each task with its SLURM_ARRAY_TASK_ID, then the merge),
// they give the results of one fit; options Slurm would not take are refused.
#include <gtest/gtest.h>

#include <cstdlib>

#include "program.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The scripts quote the program by its resolved absolute path, so the expected text must be built
// from the same form. canonical fails if the binary does not exist.
const std::string kProgram = fs::canonical(LUMORA_FIT_BINARY).string();

// Compares the console text and both scripts whole, so a change to any option, quote or line end
// shows up here. The partition, time and cpus given once must appear in the array script and in
// the merge script alike.
TEST(Slurm, WritesTheArrayAndTheMergeJobAndPrintsHowToSubmitThem) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_twin(folder, 0.02, "[method]\nname = \"lhs\"\nruns = 10\nseed = 2\n");
  const Ran ran = run_program(folder, {"slurm", "fit.toml", "--array", "4", "--partition", "short",
                                       "--time", "01:30:00", "--cpus", "3"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::string base = (folder / "twin").string();
  // With --parsable, sbatch prints the job id, followed by a semicolon and the cluster name where
  // there is one. The expansion cuts from the first semicolon, so "123;east" becomes 123, which is
  // what the dependency needs.
  const std::string submit = "  jid=$(sbatch --parsable '" + base +
                             ".sbatch') && sbatch --dependency=afterany:${jid%%;*} '" + base +
                             ".merge.sbatch'\n";
  const std::string resubmit = "  jid=$(sbatch --parsable --array=I '" + base +
                               ".sbatch') && sbatch --dependency=afterany:${jid%%;*} '" + base +
                               ".merge.sbatch'\n";
  EXPECT_EQ(ran.out, "wrote " + base + ".sbatch (task I runs shard I of 4) and " + base +
                         ".merge.sbatch\n"
                         "submit the study (the merge runs once every task has ended, and names "
                         "the shards missing):\n" +
                         submit +
                         "run task I again (its shard resumes), with a new merge behind it:\n" +
                         resubmit);
  // The log path uses %a, the task's index, so that tasks do not share a log. The shard and thread
  // arguments stand in double quotes because bash must expand them when the task runs; the paths
  // stand in single quotes and are taken literally. Without SLURM_CPUS_PER_TASK the thread count
  // falls back to 1.
  EXPECT_EQ(read_text(base + ".sbatch"),
            "#!/bin/bash\n"
            "# Task I runs shard I of 4 of the study; run again, it resumes.\n"
            "#SBATCH --job-name=twin\n"
            "#SBATCH --array=1-4\n"
            "#SBATCH --cpus-per-task=3\n"
            "#SBATCH --partition=short\n"
            "#SBATCH --time=01:30:00\n"
            "#SBATCH --output=" +
                base + ".shard-%a-of-4.log\nexec '" + kProgram + "' '" +
                (folder / "fit.toml").string() +
                "' --shard \"$SLURM_ARRAY_TASK_ID/4\" --threads \"${SLURM_CPUS_PER_TASK:-1}\" "
                "--quiet\n");
  // The single quote closes before .shard-* so that bash expands the pattern while the base stays
  // literal. With nullglob a pattern that matches nothing disappears, instead of reaching the
  // program as a file name containing a star.
  EXPECT_EQ(read_text(base + ".merge.sbatch"),
            "#!/bin/bash\n"
            "# Runs after every task of the array however it ended (afterany): merges\n"
            "# the shards' stores into the study's results, or names the shards missing.\n"
            "#SBATCH --job-name=twin-merge\n"
            "#SBATCH --cpus-per-task=3\n"
            "#SBATCH --partition=short\n"
            "#SBATCH --time=01:30:00\n"
            "#SBATCH --output=" +
                base + ".merge-%j.log\nshopt -s nullglob\nexec '" + kProgram + "' merge '" +
                (folder / "fit.toml").string() + "' '" + base +
                "'.shard-*-of-4.sqlite --threads \"${SLURM_CPUS_PER_TASK:-1}\" --quiet\n");
  fs::remove_all(folder);
}

// Runs a script in the folder as Slurm would, with the variables given.
int run_script(const fs::path& folder, const fs::path& script, const std::string& variables) {
  // Standard error goes to a file in the folder, overwritten by each run, so a caller must read it
  // before running the next script. The variables may be empty: env then simply starts bash with
  // the inherited environment.
  const std::string command = "cd '" + folder.string() + "' && env " + variables + " bash '" +
                              script.string() + "' >/dev/null 2>'" + folder.string() +
                              "/.script.err'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code. A shell ended by a signal gives -1, which
  // equals neither the 0 nor the 1 the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Plays the array by hand in one folder and the plain fit in another, first with a gap and then
// complete. The order matters: the merge must fail while shard 2 is absent, and succeed once that
// task has run, without the other tasks being run again.
TEST(Slurm, TheScriptsRunByBashGiveTheResultsOfOneFitAndNameAMissingShard) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  const testing_files::TempFolder whole_scratch;
  const fs::path whole = whole_scratch.path();
  const std::string method =
      "[method]\nname = \"sobol\"\nruns = 8\nseed = 3\npolish = \"sbplx\"\npolish_runs = 8\n";
  write_twin(folder, 0.02, method);
  write_twin(whole, 0.02, method);
  ASSERT_EQ(run_program(whole, {"fit.toml", "--quiet"}).status, 0);
  ASSERT_EQ(run_program(folder, {"slurm", "fit.toml", "--array", "3"}).status, 0);
  const fs::path tasks = folder / "twin.sbatch", merge = folder / "twin.merge.sbatch";

  // Task 2 is held back so that the merge finds a gap between two shards that are present.
  for (const char* task : {"1", "3"}) {
    EXPECT_EQ(run_script(folder, tasks, std::string("SLURM_ARRAY_TASK_ID=") + task), 0);
  }
  EXPECT_EQ(run_script(folder, merge, "SLURM_CPUS_PER_TASK=2"), 1);
  EXPECT_EQ(read_text(folder / ".script.err"), "lumora-fit merge: shard 2 of 3 is missing\n");
  // The refused merge must not leave a table of runs built from only part of the study.
  EXPECT_FALSE(fs::exists(folder / "twin.runs.tsv"));

  // This task and the first merge ask for two threads, so the comparison below also covers a study
  // whose shards ran with different thread settings.
  EXPECT_EQ(run_script(folder, tasks, "SLURM_ARRAY_TASK_ID=2 SLURM_CPUS_PER_TASK=2"), 0);
  EXPECT_EQ(run_script(folder, merge, ""), 0);
  // The files must match as text, although one set comes from merged shards and the other from a
  // single process in another folder.
  for (const char* file :
       {"twin.runs.tsv", "twin.best.cst", "twin.sensitivity.tsv", "twin.fit.svg"})
    EXPECT_EQ(read_text(folder / file), read_text(whole / file)) << file;
  fs::remove_all(folder);
  fs::remove_all(whole);
}

TEST(Slurm, RefusesWhatSlurmWouldNotTakeAndWritesNothing) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_twin(folder, 0.02, "[method]\nname = \"lhs\"\nruns = 10\n");
  // The second write_twin below replaces fit.toml with a dds study, so the lhs study is kept under
  // its own name first.
  fs::copy_file(folder / "fit.toml", folder / "lhs.toml");
  // Swaps the first line of the study for an output name with a space. The substring starts at the
  // first line end, so that line end and everything after it are kept.
  write_text(folder / "spaced.toml",
             "out = \"my study\"" +
                 read_text(folder / "lhs.toml").substr(read_text(folder / "lhs.toml").find('\n')));
  write_twin(folder, 0.02, "[method]\nname = \"dds\"\nruns = 10\n");
  // Apart from the first two, each case gives a valid --array, so the refusal can only come from
  // the one thing it tests. A bare 90, which Slurm itself would read as minutes, is refused, and
  // so is 1:75:00 with its 75 minutes.
  const std::vector<Refusal> cases = {
      {{"slurm", "lhs.toml"}, "lumora-fit: --array is required\n"},
      {{"slurm", "lhs.toml", "--array", "0"},
       "lumora-fit: --array: Value 0 not in range 1 to 1000000\n"},
      {{"slurm", "lhs.toml", "--array", "4", "--time", "90"},
       "lumora-fit slurm: --time 90: give it as HH:MM:SS\n"},
      {{"slurm", "lhs.toml", "--array", "4", "--time", "1:75:00"},
       "lumora-fit slurm: --time 1:75:00: give it as HH:MM:SS\n"},
      {{"slurm", "lhs.toml", "--array", "4", "--partition", "a b"},
       "lumora-fit slurm: --partition a b: a partition's name is letters, digits, '.', '-' and "
       "'_'\n"},
      {{"slurm", "spaced.toml", "--array", "4"},
       "lumora-fit slurm: " + (folder / "my study").string() +
           ": the base of the result files cannot hold a space, '%' or a line end in a Slurm "
           "script's #SBATCH lines\n"},
      {{"slurm", "fit.toml", "--array", "4"},
       "fit.toml: a dds fit cannot be split into array tasks: each of its runs follows from the "
       "ones before; run it whole, or use lhs, grid, morris or sobol\n"},
  };
  // The folder's names are listed before the first command and compared after each one, so every
  // study file has to be in place by now. A script written despite the refusal would show up as an
  // extra name.
  expect_refused(folder, cases);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace lumora::fit
