#include "fit/threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace lumora::fit {
namespace {

// default_threads() in a child bound to `cpus` of the CPUs (as taskset binds
// it), with SLURM_CPUS_PER_TASK set to `slurm` unless empty.
int in_child(int cpus, const char* slurm) {
  const pid_t child = fork();
  if (child == 0) {
    cpu_set_t allowed, mask;
    CPU_ZERO(&mask);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &mask);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof mask, &mask);
    if (slurm != nullptr)
      setenv("SLURM_CPUS_PER_TASK", slurm, 1);
    else
      unsetenv("SLURM_CPUS_PER_TASK");
    _exit(default_threads());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Threads, TheAffinityMaskOrSlurmIfFewer) {
  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  const int available = CPU_COUNT(&allowed);
  EXPECT_EQ(in_child(1, nullptr), 1);
  if (available >= 2) {
    EXPECT_EQ(in_child(2, nullptr), 2);
    EXPECT_EQ(in_child(2, "1"), 1);
    EXPECT_EQ(in_child(2, "8"), 2);    // more than the mask allows: the mask
    EXPECT_EQ(in_child(2, "two"), 2);  // not a number: ignored
  }
}

}  // namespace
}  // namespace lumora::fit
