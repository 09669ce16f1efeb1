// The example input file IN1D.DAT, which explains the input formats and is
// itself a valid MODE 14 input, and the reference list OUT1D.LST of every
// abbreviation, class settling velocity and code of the output files.
#pragma once

#include <filesystem>
#include <string>

#include "lumora/example_output.h"

namespace lumora {

// Writes IN1D.DAT, then OUT1D.LST, into folder (the current folder when
// empty). An existing file is replaced only after a "Y" or "y" on the prompt;
// a refusal skips that file. A file that cannot be opened or written is
// reported on the prompt and the next one is still written. Returns false when
// one of them could not be opened or written.
bool example2(Prompt& prompt, const std::filesystem::path& folder = {});

// The whole contents of the two files.
std::string in1d_contents();
std::string out1d_contents();

}  // namespace lumora
