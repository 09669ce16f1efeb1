#include "engine/input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "cohesive/bed.h"
#include "cohesive/water.h"
#include "engine/bed_profile.h"
#include "engine/checkin.h"
#include "text/freeform_write.h"
#include "text/record_format.h"

namespace lumora {

std::unique_ptr<std::istream> open_input(const std::string& name) {
  // The first data line is read twice (see read_first_data_line), so only a
  // regular file will do; a folder, a pipe or a device cannot be opened.
  std::error_code error;
  std::unique_ptr<std::ifstream> stream;
  if (std::filesystem::is_regular_file(name, error)) {
    stream = std::make_unique<std::ifstream>(name, std::ios::binary);
  }
  if (stream == nullptr || !stream->is_open()) {
    // The hint is the program's: it follows the message on its console only.
    const std::string message = "Error during opening of the file " + name;
    throw Error(message,
                message + "\n\nFor explanation of command-line syntax, use : \"lumora -?\"\n");
  }
  return stream;
}

std::string line_too_long_message(int line, const std::string& file) {
  return "Line " + std::to_string(line) + " of " + file + " is longer than " +
         std::to_string(kMaxLineLength) + " characters.";
}

InputFile::InputFile(std::unique_ptr<std::istream> in, std::string name)
    : in_(std::move(in)), name_(std::move(name)) {}

namespace {

[[noreturn]] void stop_with(const std::string& message) { throw Error(message); }

// A message the console shows as free-form values (a number in its columns,
// a long text over lines of 80 columns).
template <typename... Values>
[[noreturn]] void stop_with_values(const std::string& message, const Values&... values) {
  throw Error(message, console_line(values...));
}
[[noreturn]] void stop_with_line(const std::string& message) {
  stop_with_values(message, message);
}

// The shortest text that reads back as value.
std::string shortest_text(double value) {
  std::array<char, 32> text;
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), result.ptr);
}

// The rows shown are those of the bed as it was checked: on the console as a
// table, in the message on one line.
[[noreturn]] void reject_bed(const FirstLine& first, const Bed& bed) {
  Record record;
  record.end_line().end_line().text("BEDCHA is incorrect !").end_line().end_line();
  std::string console = record.str() + console_line("NBED = ", first.nbed);
  std::string message = "BEDCHA is incorrect ! NBED = " + std::to_string(first.nbed);
  for (int i = 1; i <= first.nbed; ++i) {
    console += format_i(3, i) + format_f(16, 8, bed.z(i)) + format_f(16, 8, bed.tau(i)) +
               format_f(16, 8, bed.rho(i)) + '\n';
    message += (i == 1 ? "; rows z (m), Te (Pa), r (kg/m3): " : "; ") + shortest_text(bed.z(i)) +
               " " + shortest_text(bed.tau(i)) + " " + shortest_text(bed.rho(i));
  }
  throw Error(message, console);
}

}  // namespace

Bed prepare_first_line(const FirstLine& first, const Cconst& cconst) {
  Bed bed = model_bed(first.bedcha);
  if (first.nbed > bed.maxbed) {
    stop_with_values("NBED must not be larger than " + std::to_string(bed.maxbed) + ".",
                     "NBED must not be larger than ", bed.maxbed, ".");
  }
  if (first.d <= 0 && first.mode > 9) stop_with_line("D must be greather than 0.");
  for (double c : first.conc) {
    if (c < 0) stop_with_line("All elements of CONC must be greather than 0.");
  }
  double total = 0;
  for (double c : first.conc) total += c;
  if (total > 100) stop_with_line("The total of CONC is too large.");

  if (first.nbed == 1) {
    if (bed.tau(1) > 0) {
      bedini(bed, cconst, bed.tau(1));
    } else if (bed.rho(1) > 0) {
      bedini(bed, cconst, bed.rho(1));
    } else {
      stop_with_line("BEDCHA is not defined !");
    }
  } else {
    for (int i = std::max(first.nbed, 0) + 1; i <= bed.maxbed; ++i) {
      bed.z(i) = 0;
      bed.tau(i) = 0;
      bed.rho(i) = 0;
    }
  }
  // A layer of zero thickness would make erosion divide by zero.
  if (!checkbedcha(bed) || has_empty_layer(bed)) reject_bed(first, bed);
  return bed;
}

namespace {

using Item = FreeformReader::Item;
using Status = FreeformReader::Status;

// The items of the first data line up to nbed.
std::vector<Item> head_items(FirstLine& first) {
  std::vector<Item> items = {Item::integer(first.mode), Item::real(first.d),
                             Item::real(first.salin), Item::real(first.temp)};
  for (double& c : first.conc) items.push_back(Item::real(c));
  items.push_back(Item::integer(first.nbed));
  return items;
}

// Where the stream stands; an end of file met before is cleared first.
std::streampos position(std::istream& in) {
  in.clear();
  return in.tellg();
}

// The number of line ends before `end`; the stream is left at `end`.
int lines_before(std::istream& in, std::streampos end) {
  in.clear();
  in.seekg(0);
  int lines = 0;
  std::array<char, 1 << 16> buffer;
  for (std::streamoff left = end; left > 0;) {
    in.read(buffer.data(), std::min<std::streamoff>(left, buffer.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    lines += static_cast<int>(std::count(buffer.data(), buffer.data() + got, '\n'));
    left -= got;
  }
  in.clear();
  in.seekg(end);
  return lines;
}

constexpr const char* kNoFirstLine = "The input file has no complete first data line.";

}  // namespace

bool has_empty_layer(const Bed& bedcha) {
  const int nbed = count_nbed(bedcha);
  for (int i = 2; i <= nbed; ++i) {
    if (bedcha.z(i) == bedcha.z(i - 1)) return true;
  }
  return false;
}

FirstLine InputFile::read_first_lines() {
  FirstLine first;
  FreeformReader title(*in_);
  const Status status = title.read_line(first.comment, kTitleLength);
  if (status == Status::line_too_long) stop_with(line_too_long_message(1, name_));
  if (status != Status::ok) stop_with(kNoFirstLine);
  if (!read_first_data_line(first)) stop_with(kNoFirstLine);
  line_offset_ = lines_before(*in_, position(*in_));
  data_.emplace(*in_);
  return first;
}

bool InputFile::read_first_data_line(FirstLine& first) {
  // How many bed values the line holds is the nbed read in the same list. So
  // each attempt reads up to nbed into a copy, then reads the whole list from
  // the same place again. A line that cannot be read is passed over, as the
  // one read would do.
  // A line too long is named by its number in the file.
  const auto check_length = [this](Status status, const FreeformReader& reader,
                                   std::streampos start) {
    if (status != Status::line_too_long) return;
    stop_with(line_too_long_message(lines_before(*in_, start) + reader.line_number(), name_));
  };
  // The lines before each attempt: the comment line, then those of the
  // attempts that failed (a reader takes no line beyond the one it ends on).
  int offset = 1;
  for (;;) {
    const std::streampos start = position(*in_);
    FirstLine head = first;
    FreeformReader head_reader(*in_);
    Status status = head_reader.read(head_items(head));
    check_length(status, head_reader, start);
    if (status == Status::end_of_file) return false;
    if (status == Status::error) {
      note_read(head_reader.last_span(), status, offset, notes_);
      offset += head_reader.line_number();
      continue;
    }

    const int rows = std::clamp(head.nbed, 0, kBedRows);
    std::vector<Item> items = head_items(first);
    for (int i = 1; i <= rows; ++i) items.push_back(Item::real(first.bedcha.z(i)));
    for (int i = 1; i <= rows; ++i) items.push_back(Item::real(first.bedcha.tau(i)));
    for (int i = 1; i <= rows; ++i) items.push_back(Item::real(first.bedcha.rho(i)));
    in_->clear();
    in_->seekg(start);
    FreeformReader reader(*in_);
    status = reader.read(items);
    check_length(status, reader, start);
    if (status != Status::end_of_file) note_read(reader.last_span(), status, offset, notes_);
    if (status == Status::ok) return true;
    if (status == Status::end_of_file) return false;
    offset += reader.line_number();
  }
}

void InputFile::check_line_length() const {
  if (data_->met_line_too_long()) {
    stop_with(line_too_long_message(line_offset_ + data_->line_number(), name_));
  }
}

void check_run_mode(const FirstLine& first) {
  // These modes have no data-line layout: nothing could be read after the first line.
  if (first.mode == 13 || first.mode >= 15) {
    stop_with("MODE " + std::to_string(first.mode) +
              " is not supported: use 10, 11, 12, 14 or a value below 10.");
  }
  // A negative salinity has no density.
  if (first.mode > 9 && first.salin < 0) stop_with("SALIN must not be negative.");
}

void check_stress_line(std::int32_t mode, const StressLine& line, ErrList& err) {
  err.fill(0);
  if (line.dt <= 0 || (line.dt > 60 && line.dt % 60 != 0)) add_code(err, 20);
  if (line.taucws < 0) add_code(err, 21);
  if (mode == 14) {
    if (line.sscmes < 0 || line.obs2 > 100) add_code(err, 22);
    if (line.obs2 < 0 || line.obs2 > 100) add_code(err, 23);
    if (line.rot < 0) add_code(err, 24);
  }
}

void NoteList::add(InputNote note) {
  if (keeps()) {
    kept_.push_back(std::move(note));
  } else {
    lines_left_ += note.last_line - note.first_line + 1;
  }
  ++made_;
}

void note_read(const FreeformReader::Span& span, Status status, int line_offset,
               NoteList& notes) {
  const int first = line_offset + span.first_line;
  const int last = line_offset + span.last_line;
  // The text only of a note that is kept: a file of a million such lines
  // costs neither the time nor the memory of its texts.
  const auto add = [&](int from, int to, const auto& text) {
    notes.add(InputNote{from, to, notes.keeps() ? text() : std::string()});
  };
  const auto passed_over = [](int from, int to) {
    if (from == to) {
      return "Input line " + std::to_string(from) +
             " was passed over: a data line could not be read from it.";
    }
    return "Input lines " + std::to_string(from) + " to " + std::to_string(to) +
           " were passed over: a data line could not be read from them.";
  };
  switch (status) {
    case Status::error:
      if (!span.took_value && !span.failed_on_number) return;
      add(first, last, [&] { return passed_over(first, last); });
      return;
    case Status::end_of_file:
      if (!span.took_value) return;
      add(first, last, [&] {
        return "Input line " + std::to_string(first) +
               " was not read: the input file ended before its data line was complete.";
      });
      return;
    case Status::ok:
      if (span.only_slash) {
        add(first, last, [&] {
          return "Input line " + std::to_string(first) +
                 " was read as a data line that takes all its values from the line before.";
        });
      } else if (last > first) {
        add(first, last, [&] {
          return "Input lines " + std::to_string(first) + " to " + std::to_string(last) +
                 " were read as one data line.";
        });
      }
      return;
    case Status::line_too_long:
      return;  // an error of its own
  }
}

bool read_stress_line(FreeformReader& reader, std::int32_t mode, StressLine& line,
                      NoteList* notes, int line_offset) {
  const Item items[] = {Item::integer(line.dt), Item::real(line.taucws), Item::real(line.sscmes),
                        Item::real(line.obs2), Item::real(line.rot)};
  const std::size_t count = mode == 14 ? 5 : mode == 12 ? 3 : 2;
  for (;;) {
    const Status status = reader.read(std::span(items, count));
    if (notes != nullptr) note_read(reader.last_span(), status, line_offset, *notes);
    if (status == Status::ok) return true;
    // A line that cannot be read (a comment line) is passed over.
    if (status != Status::error) return false;
  }
}

bool read_hydro_line(FreeformReader& reader, HydroLine& line, NoteList* notes,
                     int line_offset) {
  const Item items[] = {Item::integer(line.dt), Item::integer(line.iopt1), Item::real(line.d),
                        Item::real(line.uz),    Item::real(line.z),        Item::real(line.cdir),
                        Item::real(line.ht),    Item::real(line.per),      Item::real(line.wdir),
                        Item::real(line.gd),    Item::real(line.rhinp),    Item::real(line.rlinp),
                        Item::real(line.beta),  Item::real(line.rhos),     Item::real(line.salin),
                        Item::real(line.temp),  Item::real(line.timedr),   Item::real(line.aulva)};
  for (;;) {
    const Status status = reader.read(items);
    if (notes != nullptr) note_read(reader.last_span(), status, line_offset, *notes);
    if (status == Status::ok) break;
    // A line that cannot be read (a comment line) is passed over.
    if (status != Status::error) return false;
  }
  // The bed is always cohesive, of fine mud grains.
  line.iopt1 = 7;
  line.gd = 5e-05;
  line.rhos = 2650.0;
  return true;
}

void accept_hydro_line(const HydroLine& line, const Bed& bedcha, const Conc& conc, ErrList& err,
                       double& rhow, double& visc) {
  checkin(line, bedcha, conc, err);
  // A sub-step of no or negative time would divide by zero in the rate and
  // run the settling backwards.
  if (line.dt <= 0) add_code(err, 20);
  if (err[0] == 0) densvisc(line.temp, line.salin, rhow, visc);
}

}  // namespace lumora
