#include "lumora/cli.h"

#include "text/lines.h"

namespace lumora {

std::string trimmed_name(std::string_view name) {
  return std::string(name.substr(0, lastch(name)));
}

FileNames default_file_names() { return {"in1d.dat", "out1d", ""}; }

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The output base name for an input name given alone: the part before the
// first "." unless the name ends in .dat, .tab or .log (any letter case), or
// has no "." after its first character; then the default stands.
void derive_outfile(const std::string& infile, std::string& outfile) {
  const int end = lastch(infile);
  const int start = end >= 4 ? end - 4 : 0;
  std::string ending;
  for (int i = start; i < end; ++i) ending += lower(infile[i]);
  if (ending == ".dat" || ending == ".tab" || ending == ".log") return;
  const std::size_t dot = infile.find('.');
  if (dot == std::string::npos || dot == 0) return;
  outfile = infile.substr(0, dot);
}

}  // namespace

Action comarg2(std::span<const std::string> args, FileNames& names) {
  if (args.empty()) return Action::run;
  // Compared as a blank-padded text: trailing blanks do not count.
  std::string_view arg = args[0];
  while (!arg.empty() && arg.back() == ' ') arg.remove_suffix(1);
  // "--help" too, as most programs have it; a file of that name is "./--help".
  if (arg == "-?" || arg == "/?" || arg == "-c" || arg == "-C" || arg == "--help") {
    return Action::usage;
  }
  if (arg == "-l" || arg == "-L") return Action::licence;
  if (arg == "-e" || arg == "-E") return Action::examples;

  names.constfile = "";
  names.infile = args[0];
  if (args.size() > 1) names.outfile = args[1];
  if (args.size() > 2) names.constfile = args[2];
  if (args.size() == 1) derive_outfile(names.infile, names.outfile);
  return Action::run;
}

bool asks_version(std::span<const std::string> args) {
  return !args.empty() && args[0] == "--version";
}

}  // namespace lumora
