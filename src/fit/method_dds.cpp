// dds: dynamically dimensioned search, a driver: each batch of runs is
// proposed from the best of the runs before it.
#include "fit/dds.h"
#include "fit/method.h"

namespace lumora::fit {

namespace {

std::size_t dds_runs(const Study& study) { return static_cast<std::size_t>(study.runs); }

void drive_dds(RunSession& session, const Problem& problem) {
  const Study& study = problem.study();
  const std::size_t k = study.fitted.size();
  Dds dds(k, static_cast<std::size_t>(study.runs), study.seed);
  for (;;) {
    const std::size_t first = dds.proposed();
    const std::vector<double> points = dds.propose();
    if (points.empty()) break;
    std::vector<Job> jobs;
    for (std::size_t c = 0; c * k < points.size(); ++c) {
      jobs.push_back({static_cast<std::int64_t>(first + c),
                      std::vector<double>(points.begin() + c * k, points.begin() + (c + 1) * k)});
    }
    session.run(jobs);
    std::vector<double> objectives;
    for (const Job& job : jobs) objectives.push_back(session.objective(job.id));
    dds.tell(objectives);
  }
}

}  // namespace

extern const MethodEntry kDdsMethod{
    .name = "dds", .planned_runs = &dds_runs, .drive = &drive_dds};

}  // namespace lumora::fit
