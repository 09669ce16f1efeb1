/*
 * Gathers the fit's methods in one table, finds them by name and makes the fingerprints of a
 * study. A fingerprint starts from that of the problem, and the version of the method's design is
 * hashed into it when the method has one. The objectives of finished runs are also laid out here
 * by run number, the form in which the Morris and Sobol analyses take them.
 */
#include <array>
#include <cstdio>
#include <limits>

#include "fit/method.h"
#include "fit/runner.h"
#include "fit/store.h"

namespace lumora::fit {

// Each method's entry, in its own file.
extern const MethodEntry kLhsMethod;
extern const MethodEntry kGridMethod;
extern const MethodEntry kDdsMethod;
extern const MethodEntry kMorrisMethod;
extern const MethodEntry kSobolMethod;
extern const MethodEntry kSceuaMethod;
extern const MethodEntry kDreamMethod;

namespace {

// A new method needs its extern declaration above and its address here. The order is the one
// methods() shows.
constexpr std::array kMethods = {&kLhsMethod,   &kGridMethod,  &kDdsMethod, &kMorrisMethod,
                                 &kSobolMethod, &kSceuaMethod, &kDreamMethod};

// FNV-1a of a fingerprint and a design's version.
std::string with_version(const std::string& fingerprint, std::string_view version) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::string_view text : {std::string_view(fingerprint), version}) {
    for (unsigned char c : text) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    // A closing byte after each text keeps the border between them in the hash: "ab" with "c"
    // differs from "a" with "bc".
    hash ^= 0xff;
    hash *= 1099511628211ull;
  }
  // Sixteen hex digits, padded with zeros, and the terminating zero.
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

}  // namespace

std::string study_fingerprint(const Problem& problem) {
  const std::string_view version = problem.study().method->design_version;
  const std::string files = fingerprint(problem);
  return version.empty() ? files : with_version(files, version);
}

std::vector<std::string> older_design_fingerprints(const Problem& problem) {
  const MethodEntry& method = *problem.study().method;
  if (method.design_version.empty()) return {};
  const std::string files = fingerprint(problem);
  // The plain fingerprint, without a version, counts as an older one too.
  std::vector<std::string> older = {files};
  for (std::string_view version : method.older_design_versions)
    older.push_back(with_version(files, version));
  return older;
}

std::string versioned_fingerprint(const Problem& problem, std::string_view version) {
  return with_version(fingerprint(problem), version);
}

std::span<const MethodEntry* const> methods() { return kMethods; }

const MethodEntry* find_method(std::string_view name) {
  for (const MethodEntry* method : kMethods) {
    if (method->name == name) return method;
  }
  return nullptr;
}

const MethodEntry* default_method() { return &kLhsMethod; }

std::vector<double> method_objectives(const FitResult& result, std::size_t count) {
  // A run that is absent or failed stays NaN, so values[i] belongs to run i whatever the order of
  // the rows.
  std::vector<double> values(count, std::numeric_limits<double>::quiet_NaN());
  const RunTable& runs = result.runs;
  for (std::size_t row = 0; row < runs.size(); ++row) {
    const std::int64_t id = runs.id(row);
    if (id >= 0 && static_cast<std::size_t>(id) < count && runs.ok(row)) {
      values[static_cast<std::size_t>(id)] = runs.objective(row);
    }
  }
  return values;
}

}  // namespace lumora::fit
