// What the writers of the example files share: the console on which they ask
// before replacing a file, the question itself, and the writing of a whole
// file with its failure message.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string_view>

#include "text/freeform_read.h"

namespace lumora {

// The console as the example writers see it: messages go to out, answers are
// read free-form from in. One Prompt serves all the questions of a run, so no
// answer is lost between two of them.
struct Prompt {
  Prompt(std::istream& in, std::ostream& out) : answers(in), out(out) {}
  FreeformReader answers;
  std::ostream& out;
};

// Asks whether the existing file `name` may be overwritten. True only when the
// first word of the answer is "Y" or "y"; any other answer, an empty value
// ("," or "/") and the end of the console input are a refusal.
bool confirm_overwrite(Prompt& prompt, std::string_view name);

// Creates or replaces the file at path with content. False when it cannot be
// opened or a write fails; then the console shows
// "Error during opening/writing file NAME" between two empty lines.
bool write_example_file(Prompt& prompt, const std::filesystem::path& path, std::string_view name,
                        std::string_view content);

// The failure message of a file that cannot be opened, read or written.
void report_file_failure(std::ostream& out, std::string_view name);

}  // namespace lumora
