// Helpers for blank-padded line buffers: where the text ends, and blank runs
// turned into tabs (how every table line is made).
#pragma once

#include <span>
#include <string_view>

namespace lumora {

// 1-based position of the last non-blank character of ch, looking at positions
// L down to 2; 1 when positions 2 to L are all blanks (never 0). Only the blank
// counts as blank. ch must not be empty.
int lastch(std::string_view ch);

// Drops the leading blanks of ch and turns every run of blanks between two
// other characters into one tab; the freed end is blank-filled up to the old
// end of the text. Characters after that end are not touched.
void linetab(std::span<char> ch);

}  // namespace lumora
