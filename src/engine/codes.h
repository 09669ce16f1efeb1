// The error and warning codes of a data line (ErrList and errtext are in
// lumora/sink.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lumora/sink.h"

namespace lumora {

constexpr std::int32_t kEndOfInput = -1;
// A hydrodynamic line on which the wave-current boundary layer does not converge.
constexpr std::int32_t kBoundaryLayerNotConverged = 25;
constexpr std::size_t kErrTextLength = 140;
constexpr std::size_t kErrTextFirstPart = 75;  // two-part warnings continue at position 76

// Stores code in the next free position of err; false when the list is full.
bool add_code(ErrList& err, std::int32_t code);

}  // namespace lumora
