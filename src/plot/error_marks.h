// The error lines of a run, gathered into marks on the time axis: one mark
// per time at which error lines came, with their count and codes. Error
// lines do not advance the time, so the mark goes at the time the run had
// reached.
#pragma once

#include <cstddef>
#include <vector>

namespace lumora {

struct ErrorMark {
  double time = 0;               // s
  long long lines = 0;           // error lines at this mark
  std::vector<long long> codes;  // their distinct codes, in order of appearance
};

class ErrorMarks {
 public:
  // At most max_marks marks are kept (the marks of a long run full of errors
  // are then joined with their neighbours); at most kMaxCodes distinct codes
  // are listed per mark and for the run.
  explicit ErrorMarks(std::size_t max_marks = 4096);

  static constexpr std::size_t kMaxCodes = 12;

  // One error line with the given first code, at time (s).
  void add(double time, long long code);

  const std::vector<ErrorMark>& marks() const { return marks_; }
  long long lines() const { return lines_; }
  // Distinct codes of the whole run, in order of appearance.
  const std::vector<long long>& codes() const { return codes_; }

 private:
  void join_neighbours();

  std::size_t max_marks_;
  std::vector<ErrorMark> marks_;
  long long lines_ = 0;
  std::vector<long long> codes_;
};

}  // namespace lumora
