// How many threads a fit runs on unless told: the CPUs the process may run
// on (its affinity mask: taskset, cgroups, a batch system's binding), or
// SLURM_CPUS_PER_TASK when that is set and smaller.
#pragma once

namespace lumora::fit {

int default_threads();

}  // namespace lumora::fit
