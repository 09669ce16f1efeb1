/*
 * Draws one status line over itself with a carriage return, limited in rate by a steady clock,
 * until finish blanks it out.
 */
#include "fit/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lumora::fit {

void Progress::update(std::size_t done, std::size_t total, double best, const std::string& note) {
  const Clock::time_point now = Clock::now();
  // The rate counts only runs added since the first call: from 400 to 500 in 10 s is 10 runs/s,
  // not 50.
  if (first_done_ == SIZE_MAX) first_done_ = done;
  if (done < total && now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done - first_done_) / seconds : 0;
  const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0;
  char best_text[32] = "-";  // no run has succeeded yet
  if (!std::isnan(best)) std::snprintf(best_text, sizeof best_text, "%.6g", best);
  char line[200];
  std::snprintf(line, sizeof line, "\r%zu/%zu runs  best %s%s%s  %.0f runs/s  %d:%02d left   ",
                done, total, best_text, note.empty() ? "" : "  ", note.c_str(), rate,
                static_cast<int>(left) / 60, static_cast<int>(left) % 60);
  // The widest line is remembered because finish must blank out whatever a longer earlier line
  // left behind.
  width_ = std::max(width_, std::strlen(line));
  out_ << line << std::flush;
  drawn_ = true;
}

void Progress::finish() {
  if (drawn_) out_ << "\r" << std::string(width_, ' ') << "\r" << std::flush;
  drawn_ = false;
}

}  // namespace lumora::fit
