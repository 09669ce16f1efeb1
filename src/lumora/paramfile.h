// The example parameter file INDATA.CST, which lists the keys and a
// placeholder for each (the engine reads parameter files).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "lumora/example_output.h"

namespace lumora {

// Writes INDATA.CST into folder (the current folder when empty); an existing
// file is replaced only after a "Y" or "y" on the prompt. Returns false when it
// could not be opened or written (reported on the prompt), true when it was
// written or the overwrite was refused.
bool setcconst_example(Prompt& prompt, const std::filesystem::path& folder = {});

// The whole contents of INDATA.CST.
std::string indata_contents();

}  // namespace lumora
