#include "lumora/run.h"

#include <filesystem>
#include <string>

#include "lumora/examples.h"
#include "lumora/paramfile.h"
#include "lumora/texts.h"

namespace lumora {

Run::Run(std::ostream& console, std::istream& console_in)
    : console_(console), console_in_(console_in) {}

int Run::execute(std::span<const std::string> args) {
  try {
    // Answered before any run is made, whatever follows it.
    if (asks_version(args)) {
      console_ << version_text();
      return 0;
    }
    names_ = default_file_names();
    switch (comarg2(args, names_)) {
      case Action::run:
        break;
      case Action::usage:
        console_ << usage_text();
        return 0;
      case Action::licence:
        console_ << licence_text();
        return 0;
      case Action::examples: {
        Prompt prompt(console_in_, console_);
        const bool examples_written = example2(prompt);
        const bool indata_written = setcconst_example(prompt);
        return examples_written && indata_written ? 0 : 1;
      }
    }
    start_run(args.empty());
    while (next_line()) {
    }
    finish();
    return 0;
  } catch (const Error& error) {
    console_ << error.what();
    console_.flush();
    return 1;
  }
}

void Run::start(std::span<const std::string> args) {
  names_ = default_file_names();
  if (comarg2(args, names_) != Action::run) throw Error("These arguments name no run.\n");
  start_run(args.empty());
}

namespace {

bool all_blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool file_exists(const char* name) {
  std::error_code error;
  return std::filesystem::exists(name, error);
}

}  // namespace

void Run::start_run(bool no_arguments) {
  // The example input file that "-e" writes is found under its own name.
  if (no_arguments && !file_exists("in1d.dat") && file_exists("IN1D.DAT")) {
    names_.infile = padded_name("IN1D.DAT");
  }
  const std::string infile = trimmed_name(names_.infile);
  input_.emplace(CaseReader::open(infile));
  const FirstLine& first = input_->first();

  const std::string base = trimmed_name(names_.outfile);
  const std::string constfile = all_blank(names_.constfile) ? "" : trimmed_name(names_.constfile);
  check_no_overwrite(output_file_names(base, first.mode), infile, constfile);
  output_ = std::make_unique<Output>(base, first.mode, first.comment);

  Parameters parameters;
  if (!constfile.empty()) {
    parameters.apply_file(constfile);
    output_->txt().write(parameters.log());
  }
  simulation_.emplace(parameters, input_->start());
}

bool Run::next_line() {
  try {
    if (input_->first().mode > 9) {
      StressLine line;
      if (!input_->next(line)) return false;
      simulation_->run_line(line, *output_);
    } else {
      HydroLine line;
      if (!input_->next(line)) return false;
      simulation_->run_line(line, *output_);
    }
  } catch (const Error&) {
    // A line the model cannot go on from: keep what the run has written so
    // far (a write error found then is said first), then say why it ends.
    input_.reset();
    try {
      output_->close();
    } catch (const Error& write_error) {
      console_ << write_error.what();
    }
    throw;
  }
  output_->check();
  return true;
}

void Run::finish() {
  input_.reset();
  output_->close();
}

}  // namespace lumora
