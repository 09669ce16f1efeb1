// The error and warning codes of a data line, and their texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumora {

constexpr int kErrCount = 20;  // codes kept per data line
// The codes of one data line, in the order the checks found them, then zeros.
// The first one decides: 0 is a valid line, -1 the end of the input file.
using ErrList = std::array<std::int32_t, kErrCount>;

constexpr std::int32_t kEndOfInput = -1;
// A hydrodynamic line on which the wave-current boundary layer does not converge.
constexpr std::int32_t kBoundaryLayerNotConverged = 25;
constexpr std::size_t kErrTextLength = 140;
constexpr std::size_t kErrTextFirstPart = 75;  // two-part warnings continue at position 76

// Stores code in the next free position of err; false when the list is full.
bool add_code(ErrList& err, std::int32_t code);

// The text of a code as a 140-character blank-padded buffer; all blanks for a
// code without text. Warnings 101 to 105 have a second part from position 76.
std::string errtext(std::int32_t code);

}  // namespace lumora
