// The columns of the output tables (name, unit, meaning), and the values of a
// line of results in their order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lumora/sink.h"

namespace lumora {

// A column of an output table.
struct Column {
  std::string name;          // as in the header line: "tconc", "c3"
  std::string_view unit;     // "kg/m3"; "-" for none
  std::string_view meaning;  // one line
  bool integer = false;      // written as a whole number
  int number = 0;            // in a numbered group (c1 to c21, z1 to z20...), else 0
};

// The columns of the .tab/.dat lines (92), of the .da1 lines (18) and of the
// .da2 lines (27), in file order.
std::span<const Column> table_columns();
std::span<const Column> da1_columns();
std::span<const Column> da2_columns();

// The values of a line in column order, as the files show them: an error line
// as time 0 and zeros after its code; a .da1/.da2 line of a critical error
// (codes 1 to 99) as its time (and code) and zeros.
std::vector<double> cohesive_values(const CohesiveLine& line);
std::vector<double> da1_values(const CoreLine& line);
std::vector<double> da2_values(const CoreLine& line);

}  // namespace lumora
