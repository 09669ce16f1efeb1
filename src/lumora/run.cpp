#include "lumora/run.h"

#include <filesystem>
#include <new>
#include <string>

#include "lumora/examples.h"
#include "lumora/paramfile.h"
#include "lumora/stop_signals.h"
#include "lumora/texts.h"

namespace lumora {

Run::Run(std::ostream& console, std::istream& console_in)
    : console_(console), console_in_(console_in) {}

namespace {

// A run that a signal stopped between two sub-steps.
struct Interrupted {
  int signal;
  int input_line;  // the data line being simulated
};

// The program's one way of saying a failure: its console text, as it stands.
void say(std::ostream& console, const Error& error) { console << error.console(); }

}  // namespace

int Run::execute(std::span<const std::string> args) {
  if (stop_on_signals_) ignore_write_signals();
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
    const bool noted = output_->noted();
    finish();
    if (noted) {
      console_ << " Some input lines were passed over or joined: see "
               << trimmed_name(names_.outfile) << ".txt.\n";
    }
    return 0;
  } catch (const Interrupted& stop) {
    try {
      finish();
    } catch (const Error& error) {
      say(console_, error);
      console_.flush();
      return 1;
    }
    console_ << " Interrupted at time " << simulation_->state().time << " s (input line "
             << stop.input_line << "); the files hold the lines up to there.\n";
    console_.flush();
    return 128 + stop.signal;
  } catch (const Error& error) {
    close_after_stop();
    say(console_, error);
    console_.flush();
    return 1;
  } catch (const std::bad_alloc&) {
    close_after_stop();
    console_ << " Not enough memory.\n";
    console_.flush();
    return 1;
  }
}

void Run::close_after_stop() {
  input_.reset();
  if (output_ == nullptr) return;
  try {
    output_->close();
  } catch (const Error& write_error) {
    say(console_, write_error);
  }
  output_.reset();
}

void Run::start(std::span<const std::string> args) {
  names_ = default_file_names();
  if (comarg2(args, names_) != Action::run) throw Error("These arguments name no run.");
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
    names_.infile = "IN1D.DAT";
  }
  const std::string infile = trimmed_name(names_.infile);
  input_.emplace(CaseReader::open(infile));
  const FirstLine& first = input_->first();

  const std::string base = trimmed_name(names_.outfile);
  const std::string constfile = all_blank(names_.constfile) ? "" : trimmed_name(names_.constfile);
  check_no_overwrite(output_file_names(base, first.mode), infile, constfile);
  // Everything is read and checked before any output file is touched.
  Parameters parameters;
  if (!constfile.empty()) parameters.apply_file(constfile);

  // Until here a signal ends the program as it would any other: nothing is
  // lost yet.
  if (stop_on_signals_) catch_stop_signals();
  output_ = std::make_unique<Output>(base, first.mode, first.comment);
  output_->txt().write_lines(parameters.log());
  simulation_.emplace(parameters, input_->start());
}

bool Run::next_line() {
  return input_->first().mode > 9 ? run_line<StressLine>() : run_line<HydroLine>();
}

template <typename DataLine>
bool Run::run_line() {
  DataLine line;
  const bool more = input_->next(line);
  for (const InputNote& note : input_->take_notes()) output_->note(note);
  if (!more) return false;
  simulation_->begin_line(line, *output_);
  do {
    stop_if_asked(line.input_line);
  } while (simulation_->next_substep(*output_));
  return true;
}

void Run::stop_if_asked(int input_line) {
  if (stop_on_signals_) {
    const int signal = stop_signal();
    if (signal != 0) throw Interrupted{signal, input_line};
  }
  if (output_->failed()) {
    input_.reset();
    const std::unique_ptr<Output> output = std::move(output_);
    output->close();  // cuts the files back, then throws the write error
  }
}

void Run::finish() {
  // The count of the notes past those shown closes them.
  if (input_ && output_ && input_->note_lines_left() > 0) {
    output_->note(InputNote{0, 0, more_notes_line(input_->note_lines_left())});
  }
  input_.reset();
  // Closed once: a write error it reports is not reported again.
  const std::unique_ptr<Output> output = std::move(output_);
  output->close();
}

}  // namespace lumora
