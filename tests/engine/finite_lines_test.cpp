#include "engine/finite_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/columns.h"

namespace lumora {
namespace {

bool any_not_finite(const std::vector<double>& values) {
  for (double v : values) {
    if (!std::isfinite(v)) return true;
  }
  return false;
}

// What every sink would show of the lines: the column tables' values.
bool shows_a_value_not_finite(const CohesiveLine& line, const CoreLine* core) {
  return any_not_finite(cohesive_values(line)) ||
         (core != nullptr && (any_not_finite(da1_values(*core)) || any_not_finite(da2_values(*core))));
}

// The k-th double of a struct of doubles.
template <typename Doubles>
void set_double(Doubles& block, std::size_t k, double value) {
  static_assert(sizeof(Doubles) % sizeof(double) == 0);
  std::memcpy(reinterpret_cast<char*>(&block) + k * sizeof(double), &value, sizeof(double));
}

// Every double a line and its core line hold, made an infinity or a NaN in
// turn: the check finds it exactly when the columns show it (an error line
// shows zeros, a critical code zeros in the core lines; warnings show all).
TEST(FiniteLines, FindEveryShownValueThatIsNotFiniteAndNoOther) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double bad_values[] = {kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
  double CohesiveLine::*const scalars[] = {&CohesiveLine::tau0eff, &CohesiveLine::taucws,
                                           &CohesiveLine::z,       &CohesiveLine::zs,
                                           &CohesiveLine::edrate,  &CohesiveLine::tconc,
                                           &CohesiveLine::sscmes};
  int shown = 0, hidden = 0;
  for (std::int32_t code : {0, 25, 101}) {
    for (double bad : bad_values) {
      for (bool hydrodynamic : {false, true}) {
        Conc conc{};
        Bed bed;
        CoreResults results;
        CoreBlocks blocks;
        CohesiveLine line{60, code, 0.1, 0.2, -0.01, 1e-6, 1e-5, 0.05, &conc, &bed, 0.03};
        CoreLine core{60, code, &results, &blocks, 1025.0, 1.3e-3};
        const CoreLine* core_line = hydrodynamic ? &core : nullptr;
        auto check = [&](auto& slot, double kept) {
          slot = bad;
          const bool expected = shows_a_value_not_finite(line, core_line);
          EXPECT_EQ(shows_only_finite(line, core_line), !expected)
              << "code " << code << ", value " << bad;
          (expected ? shown : hidden)++;
          slot = kept;
        };
        ASSERT_TRUE(shows_only_finite(line, core_line));
        for (auto scalar : scalars) check(line.*scalar, line.*scalar);
        for (double& c : conc) check(c, 0.0);
        for (double& v : bed.values) check(v, 0.0);
        if (!hydrodynamic) continue;
        for (std::size_t k = 0; k < sizeof(CoreResults) / sizeof(double); ++k) {
          set_double(results, k, bad);
          const bool expected = shows_a_value_not_finite(line, core_line);
          EXPECT_EQ(shows_only_finite(line, core_line), !expected) << "results " << k;
          set_double(results, k, 0.0);
        }
        for (std::size_t k = 0; k < sizeof(CoreBlocks) / sizeof(double); ++k) {
          set_double(blocks, k, bad);
          const bool expected = shows_a_value_not_finite(line, core_line);
          EXPECT_EQ(shows_only_finite(line, core_line), !expected) << "blocks " << k;
          set_double(blocks, k, 0.0);
        }
      }
    }
  }
  // Both outcomes were met: the check is not trivially one way.
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);
}

}  // namespace
}  // namespace lumora
