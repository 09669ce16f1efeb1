// The program: its command line, the files of a run around the engine's
// simulation, and the console.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "lumora/cli.h"
#include "lumora/lumora.h"
#include "lumora/output.h"

namespace lumora {

class Run {
 public:
  // Messages go to console; console_in answers the questions of the example
  // files.
  Run(std::ostream& console, std::istream& console_in);

  // The whole program for the command-line arguments after the program name:
  // prints what it has to say (an error's message once) and returns the exit
  // status.
  int execute(std::span<const std::string> args);

  // The steps of a run, for arguments that name files; each throws Error with
  // the message to print. start reads the first lines of the input file and
  // the parameter file and creates the output files; next_line simulates one
  // data line, false at the end of the input file; finish closes the files.
  void start(std::span<const std::string> args);
  bool next_line();
  void finish();

 private:
  void start_run(bool no_arguments);

  std::ostream& console_;
  std::istream& console_in_;

  FileNames names_;
  std::optional<CaseReader> input_;
  std::unique_ptr<Output> output_;
  std::optional<Simulation> simulation_;
};

}  // namespace lumora
