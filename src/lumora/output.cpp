#include "lumora/output.h"

#include "lumora/stop.h"
#include "text/freeform_write.h"
#include "text/lines.h"

namespace lumora {

namespace {

static_assert(kCohesiveLineValues * kMaxRealChars + 1 <= kCohesiveLineCapacity,
              "a .tab line always fits its buffer");

constexpr std::string_view kFlumeNote = " (corrected for diffusion from Gyroflume)";
constexpr std::size_t kDatTitleLength = 80;

}  // namespace

std::size_t format_cohesive_line(const CohesiveLine& line,
                                 std::span<char, kCohesiveLineCapacity> out) {
  // The values go in as free-form text, each with its leading blanks; linetab
  // then turns the blank runs into single tabs, as for every table line.
  char* end = out.data();
  if (line.error == 0) {
    end = append_integer(end, line.time);
    end = append_integer(end, line.error);
    end = append_real(end, line.tau0eff);
    end = append_real(end, line.taucws);
    end = append_real(end, line.z);
    end = append_real(end, line.zs);
    end = append_real(end, line.edrate);
    end = append_real(end, line.tconc);
    end = append_integer(end, nbconc);
    for (double c : *line.conc) end = append_real(end, c);
    const Bed& bed = *line.bedcha;
    end = append_integer(end, bed.maxbed);
    for (int i = 0; i < 3 * bed.maxbed; ++i) end = append_real(end, bed.values[i]);
    end = append_real(end, line.sscmes);
  } else {
    // An error line keeps the column count and shows time 0.
    end = append_real(end, 0.0);
    end = append_integer(end, line.error);
    for (int i = 0; i < 3 * line.bedcha->maxbed + 30; ++i) end = append_real(end, 0.0);
  }
  const std::span<char> text(out.data(), static_cast<std::size_t>(end - out.data()));
  linetab(text);
  const std::size_t length = static_cast<std::size_t>(lastch({text.data(), text.size()}));
  out[length] = '\n';
  return length + 1;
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
  dat_->write_line(dat_title(line1, mode));
  dat_->write_line(dat_header());
  if (mode <= 9) {
    files_[3]->write_line(
        "DT\tERR\tUB\tFCW\tUA\tU100\tUSTCWS\tUSTCW\tZ0\tFALL\tRHEIGHT\tRLENGTH\tC0A\tQS\tQSDIR\t"
        "SEDM\tSED\tSEDDIR");
    files_[4]->write_line(
        "IRUN\tAB\tWL\tUSTCRB\tUSTCRS\tUSTUP\tZ0C\tPHIB\tPHI100\tDELTACW\tUSTCS\tUSTWS\tUSTCWSE\t"
        "USTCWSB\tUSTC\tUSTW\tRPLCOEF\tTB1\tTB2\tTS1\tTS2\tPERBED\tPERSUSP\tC0\tTAOCWS\tRHOW\tVISC");
  }
}

void Output::output1(const CohesiveLine& line) {
  const std::size_t length = format_cohesive_line(line, line_);
  const std::string_view bytes(line_.data(), length);
  tab_->write(bytes);
  dat_->write(bytes);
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
