#include "lumora/output.h"

#include <filesystem>

#include "lumora/stop.h"
#include "text/freeform_write.h"
#include "text/lines.h"

namespace lumora {

namespace {

static_assert(2 + kCohesiveLineValues * kMaxRealChars + 1 <= kCohesiveLineCapacity,
              "a .tab line always fits its buffer");
static_assert(kDa1LineValues <= kCohesiveLineValues && kDa2LineValues <= kCohesiveLineValues,
              "a .da1 or .da2 line always fits the same buffer");

constexpr std::string_view kFlumeNote = " (corrected for diffusion from Gyroflume)";
constexpr std::size_t kDatTitleLength = 80;

}  // namespace

namespace {

// Builds a table line from free-form values: each value's text without its
// leading blanks, the texts joined by tabs. This is what linetab makes of
// the values written one after the other, since no value text holds a blank
// inside, without a second pass over the line. Each value is written in
// place: its leading blanks land on the tab's position and, for a real that
// is not negative (two blanks), on the last character before it, which is
// put back.
class TabLine {
 public:
  // Room before the line for the leading blanks of its first value.
  static constexpr std::size_t kHeadroom = 2;

  explicit TabLine(char* buffer) : start_(buffer + kHeadroom), end_(start_) {}

  void integer(std::int32_t value) { put(1, [&](char* at) { return append_integer(at, value); }); }
  // append_real writes "-" for a value below 0, else a second blank.
  void real(double value) {
    put(value < 0 ? 1 : 2, [&](char* at) { return append_real(at, value); });
  }

  // The line with its line end.
  std::string_view finish() {
    *end_++ = '\n';
    return {start_, static_cast<std::size_t>(end_ - start_)};
  }

 private:
  template <typename Append>
  void put(int blanks, Append append) {
    if (end_ == start_) {
      end_ = append(end_ - blanks);
      return;
    }
    const char before = *(end_ - 1);  // the character a second blank covers
    char* const text_end = append(end_ + 1 - blanks);
    *(end_ - 1) = before;
    *end_ = '\t';
    end_ = text_end;
  }

  char* start_;
  char* end_;
};

}  // namespace

std::string_view format_cohesive_line(const CohesiveLine& line,
                                      std::span<char, kCohesiveLineCapacity> buffer) {
  TabLine text(buffer.data());
  if (line.error == 0) {
    text.integer(line.time);
    text.integer(line.error);
    text.real(line.tau0eff);
    text.real(line.taucws);
    text.real(line.z);
    text.real(line.zs);
    text.real(line.edrate);
    text.real(line.tconc);
    text.integer(nbconc);
    for (double c : *line.conc) text.real(c);
    const Bed& bed = *line.bedcha;
    text.integer(bed.maxbed);
    for (int i = 0; i < 3 * bed.maxbed; ++i) text.real(bed.values[i]);
    text.real(line.sscmes);
  } else {
    // An error line keeps the column count and shows time 0.
    text.real(0.0);
    text.integer(line.error);
    for (int i = 0; i < 3 * line.bedcha->maxbed + 30; ++i) text.real(0.0);
  }
  return text.finish();
}

namespace {

// Codes 1 to 99 are critical errors: the line has no values to show.
bool is_critical(std::int32_t code) { return code >= 1 && code <= 99; }

}  // namespace

std::string_view format_da1_line(const CoreLine& line,
                                 std::span<char, kCohesiveLineCapacity> buffer) {
  TabLine text(buffer.data());
  text.integer(line.time);
  text.integer(line.error);
  if (is_critical(line.error)) {
    for (int i = 2; i < kDa1LineValues; ++i) text.integer(0);
  } else {
    const CoreResults& r = *line.results;
    for (double value : {r.ub, r.fcw, r.ua, r.u100, r.ustcws, r.ustcw, r.z0, r.fall, r.rheight,
                         r.rlength, r.c0a, r.qs, r.qsdir, r.sedm, r.sed, r.seddir}) {
      text.real(value);
    }
  }
  return text.finish();
}

std::string_view format_da2_line(const CoreLine& line,
                                 std::span<char, kCohesiveLineCapacity> buffer) {
  TabLine text(buffer.data());
  text.integer(line.time);
  if (is_critical(line.error)) {
    for (int i = 1; i < kDa2LineValues; ++i) text.integer(0);
  } else {
    const CoreResults& r = *line.results;
    const Oscl& o = line.model->oscl;
    const Fricf& f = line.model->fricf;
    const Timin& t = line.model->timin;
    const Prof& p = line.model->prof;
    for (double value : {o.ab, o.wl, r.ustcrb, r.ustcrs, r.ustup, f.z0c, f.phib, f.phi100,
                         f.deltacw, f.ustcs, f.ustws, f.ustcwse, f.ustcwsb, f.ustc, f.ustw,
                         f.rplcoef, t.tb1, t.tb2, t.ts1, t.ts2, t.perbed, t.persusp, p.c0,
                         p.taocws, line.rhow, line.visc}) {
      text.real(value);
    }
  }
  return text.finish();
}

std::string dat_header() {
  std::string header = "time Error Tau0eff TauCWS z dz edrate tconc nbconc";
  for (int i = 1; i <= nbconc; ++i) header += " c" + std::to_string(i);
  header += " maxbed";
  for (const char* column : {" z", " Te", " r"}) {
    for (int i = 1; i <= kMaxbed; ++i) header += column + std::to_string(i);
  }
  header += " SSCmeasured";
  linetab(header);
  header.resize(static_cast<std::size_t>(lastch(header)));
  return header;
}

std::string code_line(int input_line, const ErrList& err) {
  std::string text = "Input line " + std::to_string(input_line) + ": error/warning codes";
  for (std::int32_t code : err) {
    if (code == 0) break;
    text += ' ';
    text += std::to_string(code);
  }
  return text;
}

std::string dat_title(const std::string& line1, std::int32_t mode) {
  std::string title = line1;
  if (mode == 14) {
    const std::size_t end = static_cast<std::size_t>(lastch(title));
    for (std::size_t i = 0; i < end; ++i) {
      if (title[i] == '\t') title[i] = ' ';
    }
    title.resize(static_cast<std::size_t>(lastch(title)));
    title += kFlumeNote;
    title.resize(kDatTitleLength, ' ');
  }
  title.resize(static_cast<std::size_t>(lastch(title)));
  return title;
}

std::vector<std::string> output_file_names(const std::string& base, std::int32_t mode) {
  std::vector<std::string> names = {base + ".tab", base + ".dat", base + ".txt"};
  if (mode <= 9) {
    names.push_back(base + ".da1");
    names.push_back(base + ".da2");
  }
  return names;
}

void check_no_overwrite(const std::vector<std::string>& outputs, const std::string& infile,
                        const std::string& constfile, std::ostream& console) {
  const struct {
    const std::string* name;
    const char* what;
  } inputs[] = {{&infile, "input file"}, {&constfile, "parameter file"}};
  for (const std::string& output : outputs) {
    for (const auto& input : inputs) {
      if (input.name->empty()) continue;
      std::error_code error;
      if (std::filesystem::equivalent(output, *input.name, error)) {
        console << " The output file " << output << " would overwrite the " << input.what
                << ".\n";
        throw Stop(1);
      }
    }
  }
}

Output::Output(const std::string& base, std::int32_t mode, const std::string& line1,
               std::ostream& console) {
  for (const std::string& name : output_file_names(base, mode)) {
    std::unique_ptr<OutputFile> file = OutputFile::create(name);
    if (file == nullptr) {
      console << "Error during opening of the file " << name << '\n';
      throw Stop(1);  // the files created so far close as files_ goes
    }
    files_.push_back(std::move(file));
  }
  tab_ = files_[0].get();
  dat_ = files_[1].get();
  txt_ = files_[2].get();
  if (mode <= 9) {
    da1_ = files_[3].get();
    da2_ = files_[4].get();
  }
  dat_->write_line(dat_title(line1, mode));
  dat_->write_line(dat_header());
  if (mode <= 9) {
    da1_->write_line(
        "DT\tERR\tUB\tFCW\tUA\tU100\tUSTCWS\tUSTCW\tZ0\tFALL\tRHEIGHT\tRLENGTH\tC0A\tQS\tQSDIR\t"
        "SEDM\tSED\tSEDDIR");
    da2_->write_line(
        "IRUN\tAB\tWL\tUSTCRB\tUSTCRS\tUSTUP\tZ0C\tPHIB\tPHI100\tDELTACW\tUSTCS\tUSTWS\tUSTCWSE\t"
        "USTCWSB\tUSTC\tUSTW\tRPLCOEF\tTB1\tTB2\tTS1\tTS2\tPERBED\tPERSUSP\tC0\tTAOCWS\tRHOW\tVISC");
  }
}

void Output::output1(const CohesiveLine& line) {
  const std::string_view bytes = format_cohesive_line(line, line_);
  tab_->write(bytes);
  dat_->write(bytes);
}

void Output::output2(const CoreLine& line) {
  da1_->write(format_da1_line(line, line_));
  da2_->write(format_da2_line(line, line_));
}

void Output::write_codes(int input_line, const ErrList& err) {
  txt_->write_line(code_line(input_line, err));
}

namespace {

[[noreturn]] void report_write_error(const OutputFile& file, std::ostream& console) {
  console << " Error during writing of the file " << file.name() << '\n';
  throw Stop(1);
}

}  // namespace

void Output::check(std::ostream& console) const {
  for (const auto& file : files_) {
    if (file->failed()) report_write_error(*file, console);
  }
}

void Output::close(std::ostream& console) {
  const OutputFile* first_failed = nullptr;
  for (const auto& file : files_) {
    if (!file->close() && first_failed == nullptr) first_failed = file.get();
  }
  if (first_failed != nullptr) report_write_error(*first_failed, console);
}

}  // namespace lumora
