#include "fit/slurm.h"

#include <regex>

#include "fit/fit_error.h"

namespace lumora::fit {

namespace {

// A word for bash, whatever its characters.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The #SBATCH lines both jobs share.
std::string resources(const SlurmOptions& options) {
  std::string out = "#SBATCH --cpus-per-task=" + std::to_string(options.cpus) + "\n";
  if (!options.partition.empty()) out += "#SBATCH --partition=" + options.partition + "\n";
  if (!options.time.empty()) out += "#SBATCH --time=" + options.time + "\n";
  return out;
}

std::string submit_line(const std::filesystem::path& base, const std::string& array_option) {
  // --parsable prints "id" or "id;cluster": the id is what comes before ';'.
  return "jid=$(sbatch --parsable" + array_option + " " + quoted(array_script_path(base)) +
         ") && sbatch --dependency=afterany:${jid%%;*} " + quoted(merge_script_path(base));
}

}  // namespace

std::filesystem::path array_script_path(const std::filesystem::path& base) {
  return base.string() + ".sbatch";
}

std::filesystem::path merge_script_path(const std::filesystem::path& base) {
  return base.string() + ".merge.sbatch";
}

SlurmJobs slurm_jobs(const std::filesystem::path& program, const std::filesystem::path& study,
                     const std::filesystem::path& base, const SlurmOptions& options) {
  if (!options.partition.empty() && !std::regex_match(options.partition, std::regex("[\\w.-]+"))) {
    throw FitError("lumora-fit slurm: --partition " + options.partition +
                   ": a partition's name is letters, digits, '.', '-' and '_'");
  }
  if (!options.time.empty() &&
      !std::regex_match(options.time, std::regex("\\d+:[0-5]\\d:[0-5]\\d"))) {
    throw FitError("lumora-fit slurm: --time " + options.time + ": give it as HH:MM:SS");
  }
  // Slurm writes its logs where --output says; a '%' or a line end there
  // would be read as Slurm's own patterns or end the directive.
  if (base.string().find_first_of("%\n ") != std::string::npos) {
    throw FitError("lumora-fit slurm: " + base.string() +
                   ": the base of the result files cannot hold a space, '%' or a line end in a "
                   "Slurm script's #SBATCH lines");
  }
  const std::string n = std::to_string(options.array);
  const std::string name = base.filename().string();
  const std::string fit = quoted(program) + " ";
  const std::string threads = " --threads \"${SLURM_CPUS_PER_TASK:-1}\" --quiet\n";
  SlurmJobs jobs;
  jobs.array_script =
      "#!/bin/bash\n"
      "# Task I runs shard I of " +
      n +
      " of the study; run again, it resumes.\n"
      "#SBATCH --job-name=" +
      name +
      "\n"
      "#SBATCH --array=1-" +
      n + "\n" + resources(options) + "#SBATCH --output=" + base.string() + ".shard-%a-of-" + n +
      ".log\n" + "exec " + fit + quoted(study) + " --shard \"$SLURM_ARRAY_TASK_ID/" + n + "\"" +
      threads;
  // nullglob: a shard whose task never started has no store, and the merge
  // names it as missing.
  jobs.merge_script =
      "#!/bin/bash\n"
      "# Runs after every task of the array however it ended (afterany): merges\n"
      "# the shards' stores into the study's results, or names the shards missing.\n"
      "#SBATCH --job-name=" +
      name + "-merge\n" + resources(options) + "#SBATCH --output=" + base.string() +
      ".merge-%j.log\n"
      "shopt -s nullglob\n"
      "exec " +
      fit + "merge " + quoted(study) + " " + quoted(base) + ".shard-*-of-" + n + ".sqlite" +
      threads;
  jobs.submit = submit_line(base, "");
  jobs.resubmit = submit_line(base, " --array=I");
  return jobs;
}

}  // namespace lumora::fit
