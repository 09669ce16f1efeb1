#include "fit/polish.h"

#include <nlopt.h>

#include <cmath>
#include <exception>

namespace lumora::fit {

namespace {

// The first step, in units of the cube, and the change of the point at which it stops.
constexpr double kFirstStep = 0.05;
constexpr double kTolerance = 1e-8;
// A failed point seen by NLopt: worse than any real objective.
constexpr double kFailed = 1e30;

struct Call {
  const std::function<double(const std::vector<double>&)>* f;
  int left;
  std::vector<double> point;
  nlopt_opt opt;
  std::exception_ptr failure;  // thrown by f: kept until NLopt has returned
};

// Called by NLopt's C code, which an exception must not cross: it would skip
// nlopt_destroy and leak the optimiser. A failure stops NLopt instead and is
// thrown again once it has returned.
double objective(unsigned n, const double* x, double*, void* data) {
  auto& call = *static_cast<Call*>(data);
  if (call.failure || call.left <= 0) return kFailed;  // past the budget: no run
  --call.left;
  try {
    call.point.assign(x, x + n);
    const double value = (*call.f)(call.point);
    return std::isfinite(value) ? value : kFailed;
  } catch (...) {
    call.failure = std::current_exception();
    nlopt_force_stop(call.opt);
    return kFailed;
  }
}

nlopt_algorithm algorithm_of(Polish method, std::size_t dimensions) {
  switch (method) {
    case Polish::neldermead:
      return NLOPT_LN_NELDERMEAD;
    case Polish::sbplx:
      return NLOPT_LN_SBPLX;
    default:
      // BOBYQA fits a quadratic model and needs two dimensions at least.
      return dimensions < 2 ? NLOPT_LN_SBPLX : NLOPT_LN_BOBYQA;
  }
}

}  // namespace

std::vector<double> polish(Polish method, int budget, const std::vector<double>& start,
                           const std::function<double(const std::vector<double>&)>& f) {
  const unsigned k = static_cast<unsigned>(start.size());
  nlopt_opt opt = nlopt_create(algorithm_of(method, k), k);
  std::vector<double> lower(k, 0.0), upper(k, 1.0), step(k, kFirstStep), x = start;
  nlopt_set_lower_bounds(opt, lower.data());
  nlopt_set_upper_bounds(opt, upper.data());
  nlopt_set_initial_step(opt, step.data());
  nlopt_set_xtol_abs1(opt, kTolerance);
  nlopt_set_maxeval(opt, budget);
  Call call{&f, budget, {}, opt, nullptr};
  nlopt_set_min_objective(opt, objective, &call);
  double value = 0;
  // Its status does not matter: x holds the best point either way.
  nlopt_optimize(opt, x.data(), &value);
  nlopt_destroy(opt);
  if (call.failure) std::rethrow_exception(call.failure);
  return x;
}

}  // namespace lumora::fit
