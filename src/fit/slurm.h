// A study as a Slurm job array: the array's script (one shard per task), the
// merge job's script, and the lines that submit them. Paths are absolute, so
// the scripts run from any folder of the cluster's shared file system.
#pragma once

#include <filesystem>
#include <string>

namespace lumora::fit {

struct SlurmOptions {
  int array = 1;          // tasks, one shard each
  std::string partition;  // empty: the cluster's default
  std::string time;       // HH:MM:SS per task; empty: the partition's default
  int cpus = 1;           // per task: the threads of its shard
};

struct SlurmJobs {
  std::string array_script;  // BASE.sbatch
  std::string merge_script;  // BASE.merge.sbatch
  std::string submit;        // submits the array and the merge behind it
  std::string resubmit;      // task I again (its shard resumes), a new merge behind it
};

// Throws FitError for a partition or time Slurm would not take.
SlurmJobs slurm_jobs(const std::filesystem::path& program, const std::filesystem::path& study,
                     const std::filesystem::path& base, const SlurmOptions& options);

// BASE.sbatch and BASE.merge.sbatch.
std::filesystem::path array_script_path(const std::filesystem::path& base);
std::filesystem::path merge_script_path(const std::filesystem::path& base);

}  // namespace lumora::fit
