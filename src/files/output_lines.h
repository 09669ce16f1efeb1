// Texts of the output files that follow from the run, not from a table line.
#pragma once

#include <cstdint>
#include <string>

#include "lumora/lumora.h"

namespace lumora {

// The .txt line of a rejected data line that started on input line
// input_line: its non-zero codes in order.
std::string code_line(int input_line, const ErrList& err);

// The .dat column header line, the .da1 and the .da2 header lines, made from
// the columns of their tables, without line end.
std::string dat_header();
std::string da1_header();
std::string da2_header();

// The comment line as the first line of the .dat file; in MODE 14 it announces
// the flume correction.
std::string dat_title(const std::string& line1, std::int32_t mode);

}  // namespace lumora
