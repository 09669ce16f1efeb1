// The parameter file: 29 values that replace defaults of the cohesive
// algorithm, read by position; -999 keeps a default. Also its example,
// INDATA.CST, which lists the keys and a placeholder for each.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "cohesive/params.h"
#include "lumora/example_output.h"

namespace lumora {

// Reads the parameter file `filename` (trailing blanks ignored) and stores in
// cconst every value that is not the placeholder -999. Text lines before the
// values are passed over: a line on which the 29 values cannot be read is
// skipped and the read starts again on the next one. Empty values and a "/"
// keep the current values, like -999. Returns the log of the changes for the
// .txt file: a header line, one line per changed parameter and two empty
// lines; empty when nothing changed. When the file cannot be opened or ends
// before 29 values were read, or WSCLAY is not a class index from 0 to 21,
// prints the message on console and throws Stop with status 1; WSCLAY is
// checked before anything is stored.
std::string setcconst(std::string_view filename, Cconst& cconst, std::ostream& console);

// Writes INDATA.CST into folder (the current folder when empty); an existing
// file is replaced only after a "Y" or "y" on the prompt. Returns false when it
// could not be opened or written (reported on the prompt), true when it was
// written or the overwrite was refused.
bool setcconst_example(Prompt& prompt, const std::filesystem::path& folder = {});

// The whole contents of INDATA.CST.
std::string indata_contents();

}  // namespace lumora
