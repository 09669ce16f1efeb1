// The program: its command line, the files of a run around the engine's
// simulation, and the console.
#pragma once

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "files/output.h"
#include "lumora/cli.h"
#include "lumora/lumora.h"

namespace lumora {

class Run {
 public:
  // Messages go to console; console_in answers the questions of the example
  // files.
  Run(std::ostream& console, std::istream& console_in);

  // Makes a run stop at the end of a sub-step when the process gets SIGINT,
  // SIGTERM, SIGHUP, SIGQUIT or SIGUSR1 (see stop_signals.h), from the moment it is about to
  // create its output files, and ignore SIGXFSZ and SIGPIPE (a write then
  // fails as on a full disk): the program's way, not that of a test.
  void stop_on_signals() { stop_on_signals_ = true; }

  // The whole program for the command-line arguments after the program name:
  // prints what it has to say (an error's message once) and returns the exit
  // status: 0, 1 for a failure, 128 + the signal for a run a signal stopped.
  int execute(std::span<const std::string> args);

  // The steps of a run, for arguments that name files; each throws Error with
  // the message to print. start reads and checks the first lines of the input
  // file and the parameter file, then creates the output files; next_line
  // simulates one data line, false at the end of the input file; finish
  // closes the files. A write error stops next_line at the batch after it.
  void start(std::span<const std::string> args);
  bool next_line();
  void finish();

 private:
  void start_run(bool no_arguments);
  template <typename DataLine>
  bool run_line();
  // Between sub-steps: a write that failed, or a signal, ends the run here.
  void stop_if_asked(int input_line);
  // Closes the files after a stop; a write error found then is said first.
  void close_after_stop();

  std::ostream& console_;
  std::istream& console_in_;

  FileNames names_;
  std::optional<CaseReader> input_;
  std::unique_ptr<Output> output_;
  std::optional<Simulation> simulation_;
  bool stop_on_signals_ = false;
};

}  // namespace lumora
