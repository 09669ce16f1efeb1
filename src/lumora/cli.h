// The command line: a text option, or the names of the files of a run.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumora {

inline constexpr std::string_view kProgname = "LUMORA";
inline constexpr std::string_view kVersion = "version 1.04";

// The file names of a run as given, whatever their length.
struct FileNames {
  std::string infile;     // input file
  std::string outfile;    // output base name, without extension
  std::string constfile;  // parameter file; empty or all blanks for none
};

// "in1d.dat", "out1d" and no parameter file.
FileNames default_file_names();

// A name without its trailing blanks (a single blank when it is all blanks).
std::string trimmed_name(std::string_view name);

enum class Action { run, usage, licence, examples };

// Reads the arguments after the program name. An option as the first argument
// selects its text or the example files; otherwise the arguments are the input
// file, the output base name and the parameter file, and names is updated
// (the base name derived from the input name when only that is given).
Action comarg2(std::span<const std::string> args, FileNames& names);

// Whether the first argument is "--version" (the other arguments are ignored).
bool asks_version(std::span<const std::string> args);

}  // namespace lumora
