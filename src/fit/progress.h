// The progress line on standard error while a fit runs: runs done of the
// total, best objective so far, runs per second and the time left.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace lumora::fit {

class Progress {
 public:
  explicit Progress(std::ostream& out) : out_(out) {}
  // Redraws the line, at most every 0.2 s (and always on the last run), with
  // the method's note after the best objective.
  void update(std::size_t done, std::size_t total, double best, const std::string& note = {});
  // Clears the line.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  std::size_t first_done_ = SIZE_MAX;  // runs already stored when this session began
  bool drawn_ = false;
  std::size_t width_ = 79;  // of the widest line drawn, to clear
};

}  // namespace lumora::fit
