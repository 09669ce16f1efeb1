/*
 * Gathers error lines into marks, opening a new one only when the time differs from that of the
 * last mark, and joins neighbours when the list is full. Lines of equal time therefore share a
 * mark only when they arrive one after another.
 */
#include "plot/error_marks.h"

#include <algorithm>

namespace lumora {
namespace {

void note_code(std::vector<long long>& codes, long long code) {
  if (codes.size() < ErrorMarks::kMaxCodes &&
      std::find(codes.begin(), codes.end(), code) == codes.end()) {
    codes.push_back(code);
  }
}

}  // namespace

ErrorMarks::ErrorMarks(std::size_t max_marks) : max_marks_(std::max<std::size_t>(2, max_marks)) {}

void ErrorMarks::add(double time, long long code) {
  ++lines_;
  note_code(codes_, code);
  if (marks_.empty() || marks_.back().time != time) {
    if (marks_.size() == max_marks_) join_neighbours();
    marks_.push_back({time, 0, {}});
  }
  ErrorMark& mark = marks_.back();
  ++mark.lines;
  note_code(mark.codes, code);
}

void ErrorMarks::join_neighbours() {
  std::size_t kept = 0;
  // A joined mark keeps the earlier time. An odd last mark passes through alone, so 5 marks become
  // 3.
  for (std::size_t i = 0; i < marks_.size(); i += 2) {
    ErrorMark joined = marks_[i];
    if (i + 1 < marks_.size()) {
      joined.lines += marks_[i + 1].lines;
      for (long long code : marks_[i + 1].codes) note_code(joined.codes, code);
    }
    marks_[kept++] = std::move(joined);
  }
  marks_.resize(kept);
}

}  // namespace lumora
