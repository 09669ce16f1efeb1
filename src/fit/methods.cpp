#include "fit/method.h"

#include <array>
#include <limits>

#include "fit/runner.h"

namespace lumora::fit {

// Each method's entry, in its own file.
extern const MethodEntry kLhsMethod;
extern const MethodEntry kGridMethod;
extern const MethodEntry kDdsMethod;
extern const MethodEntry kMorrisMethod;
extern const MethodEntry kSobolMethod;
extern const MethodEntry kDreamMethod;

namespace {

constexpr std::array<const MethodEntry*, 6> kMethods = {
    &kLhsMethod, &kGridMethod, &kDdsMethod, &kMorrisMethod, &kSobolMethod, &kDreamMethod};

}  // namespace

std::span<const MethodEntry* const> methods() { return kMethods; }

const MethodEntry* find_method(std::string_view name) {
  for (const MethodEntry* method : kMethods) {
    if (method->name == name) return method;
  }
  return nullptr;
}

const MethodEntry* default_method() { return &kLhsMethod; }

std::vector<double> method_objectives(const FitResult& result, std::size_t count) {
  std::vector<double> values(count, std::numeric_limits<double>::quiet_NaN());
  for (const RunRecord& run : result.runs) {
    if (run.id >= 0 && static_cast<std::size_t>(run.id) < count && run.ok) {
      values[static_cast<std::size_t>(run.id)] = run.objective;
    }
  }
  return values;
}

}  // namespace lumora::fit
