// Cases read from a file or text, or built in code, and the reader that gives
// an input file's data lines one at a time.
#include <sstream>
#include <utility>

#include "engine/bed_profile.h"
#include "engine/input.h"
#include "engine/parameters_access.h"
#include "lumora/lumora.h"

namespace lumora {

namespace {

// The bed the run starts from, built (for a one-row bed) with the profile
// laws of the defaults: the program reads the input before any parameter
// file.
BedProfile checked_start(const FirstLine& first) {
  // For a one-row bed this builds the whole profile, and it throws on a bad bed or CONC before the
  // mode is looked at, so a line wrong in both ways reports the bed.
  const Bed bed = prepare_first_line(first, model_of(Parameters()).cconst);
  check_run_mode(first);
  return bed_profile(bed);
}

}  // namespace

// The three shared objects start out empty rather than null, so the accessors can dereference them
// without a check whichever kind of line the case holds.
Case::Case(FirstLine first, BedProfile initial_bed)
    : first_(std::move(first)),
      initial_bed_(initial_bed),
      stress_(std::make_shared<const std::vector<StressLine>>()),
      hydro_(std::make_shared<const std::vector<HydroLine>>()),
      notes_(std::make_shared<const InputNotes>()) {}

// The delegated constructor runs checked_start first, so a bad first line throws before the data
// lines are considered. Passing first as an lvalue to both arguments keeps it intact whatever
// order they are evaluated in.
Case::Case(FirstLine first, std::vector<StressLine> lines, InputNotes notes)
    : Case(first, checked_start(first)) {
  notes_ = std::make_shared<const InputNotes>(std::move(notes));
  // An empty list passes in either mode: CaseReader::Impl builds its start case with an empty
  // stress list even for hydrodynamic input.
  if (hydrodynamic() && !lines.empty()) {
    throw Error("MODE " + std::to_string(mode()) + " takes hydrodynamic data lines.");
  }
  stress_ = std::make_shared<const std::vector<StressLine>>(std::move(lines));
}

Case::Case(FirstLine first, std::vector<HydroLine> lines, InputNotes notes)
    : Case(first, checked_start(first)) {
  notes_ = std::make_shared<const InputNotes>(std::move(notes));
  if (!hydrodynamic() && !lines.empty()) {
    throw Error("MODE " + std::to_string(mode()) + " takes stress data lines.");
  }
  hydro_ = std::make_shared<const std::vector<HydroLine>>(std::move(lines));
}

// The span does not own the lines, so it must not outlive the vector it views.
std::span<const StressLine> Case::stress_lines() const { return *stress_; }
std::span<const HydroLine> Case::hydro_lines() const { return *hydro_; }

namespace {

// Modes up to 9 take hydrodynamic lines, the rest stress lines. The notes are collected only after
// the loop has met the end of input, since each read may add some.
Case read_whole(CaseReader reader) {
  const FirstLine& first = reader.first();
  if (first.mode <= 9) {
    std::vector<HydroLine> lines;
    for (HydroLine line; reader.next(line);) lines.push_back(line);
    return Case(first, std::move(lines), InputNotes{reader.take_notes(), reader.note_lines_left()});
  }
  std::vector<StressLine> lines;
  for (StressLine line; reader.next(line);) lines.push_back(line);
  return Case(first, std::move(lines), InputNotes{reader.take_notes(), reader.note_lines_left()});
}

}  // namespace

Case Case::from_file(const std::string& path) { return read_whole(CaseReader::open(path)); }

Case Case::from_text(std::string_view text) {
  // The stream gets its own copy of the text, so the caller's view need not outlive the call.
  return read_whole(CaseReader(std::make_unique<std::istringstream>(std::string(text))));
}

struct CaseReader::Impl {
  Impl(std::unique_ptr<std::istream> in, std::string name)
      : file(std::move(in), std::move(name)),
        first(file.read_first_lines()),
        start(first, std::vector<StressLine>{}) {
    // A hydrodynamic line that a "/" ends early keeps these of the first line.
    hydro.d = first.d;
    hydro.salin = first.salin;
    hydro.temp = first.temp;
  }

  // Members are initialised in declaration order: first is read through file and start is built
  // from first, so these three must keep this order.
  InputFile file;
  FirstLine first;
  Case start;
  // The values of the last line read: a "/" keeps those it leaves unread.
  StressLine stress;
  HydroLine hydro;
};

CaseReader CaseReader::open(const std::string& path) { return CaseReader(open_input(path), path); }

CaseReader::CaseReader(std::unique_ptr<std::istream> in, std::string name)
    : impl_(std::make_unique<Impl>(std::move(in), std::move(name))) {}
// Defaulted here, after Impl is defined, because destroying it needs the complete type.
CaseReader::~CaseReader() = default;
CaseReader::CaseReader(CaseReader&&) noexcept = default;
CaseReader& CaseReader::operator=(CaseReader&&) noexcept = default;

const FirstLine& CaseReader::first() const { return impl_->first; }
const Case& CaseReader::start() const { return impl_->start; }

// Reads into the kept impl_->stress and copies it out only on success, so the caller's line is
// unchanged when this returns false.
bool CaseReader::next(StressLine& line) {
  if (!read_stress_line(impl_->file.data(), impl_->first.mode, impl_->stress,
                        &impl_->file.notes(), impl_->file.line_offset())) {
    // A failed read is either the end of input or an overlong line; this throws for the latter.
    impl_->file.check_line_length();
    return false;
  }
  impl_->stress.input_line = impl_->file.last_read_line();
  line = impl_->stress;
  return true;
}

// Neither overload checks the mode, so the caller chooses by first().mode, as read_whole does.
// Whatever the input gives, iopt1, gd and rhos come back as 7, 5e-05 and 2650.
bool CaseReader::next(HydroLine& line) {
  if (!read_hydro_line(impl_->file.data(), impl_->hydro, &impl_->file.notes(),
                       impl_->file.line_offset())) {
    impl_->file.check_line_length();
    return false;
  }
  impl_->hydro.input_line = impl_->file.last_read_line();
  line = impl_->hydro;
  return true;
}

std::int64_t InputNotes::lines() const {
  std::int64_t all = lines_left;
  for (const InputNote& note : shown) all += note.last_line - note.first_line + 1;
  return all;
}

std::string more_notes_line(std::int64_t lines_left) {
  return "... and " + std::to_string(lines_left) + " more input lines passed over or joined.";
}

std::vector<InputNote> CaseReader::take_notes() { return impl_->file.notes().take(); }
std::int64_t CaseReader::note_lines_left() const { return impl_->file.notes().lines_left(); }

}  // namespace lumora
