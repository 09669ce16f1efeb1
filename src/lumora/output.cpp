/*
 * Writes the result files of a run: table rows, core lines for modes up to 9, and a text file of
 * codes. The constructor creates the files and writes the headers, then hands the table files to a
 * row pipeline. For each sub-step output1 starts a row and, when there are core files, output2
 * adds its two lines and ends it; the free functions fix the order of values, which must match the
 * headers. write_codes bypasses the pipeline. close must come last, since it finishes the pipeline
 * before closing the files.
 */
#include "lumora/output.h"

#include <filesystem>
#include <string_view>

#include "lumora/stop.h"
#include "text/lines.h"

namespace lumora {

namespace {

// The 32 are eight leading values, two counts, sscmes and the concentrations, so a full line has
// this length when nbconc is 21.
static_assert(kCohesiveLineValues == 3 * kMaxbed + 32 && kCohesiveLineValues <= kMaxCells,
              "a .tab line fits a row");
static_assert(kDa1LineValues <= kMaxCells && kDa2LineValues <= kMaxCells, "so do the core lines");
static_assert(kCohesiveLineValues + kDa1LineValues + kDa2LineValues <= kMaxRowCells,
              "the lines of a sub-step fit a row");

constexpr std::string_view kFlumeNote = " (corrected for diffusion from Gyroflume)";
constexpr std::size_t kDatTitleLength = 80;

// Codes 1 to 99 are critical errors: the line has no values to show.
bool is_critical(std::int32_t code) { return code >= 1 && code <= 99; }

}  // namespace

void add_cohesive_values(const CohesiveLine& line, RowBuilder& rows) {
  rows.begin_line(kCohesiveStream);
  // Any nonzero code blanks this line, warnings included, unlike the core lines, which lose their
  // values only for codes 1 to 99. The bed must be set even then, as its maxbed gives the number
  // of zeros.
  if (line.error == 0) {
    rows.integer(line.time);
    rows.integer(line.error);
    rows.real(line.tau0eff);
    rows.real(line.taucws);
    rows.real(line.z);
    rows.real(line.zs);
    rows.real(line.edrate);
    rows.real(line.tconc);
    rows.integer(nbconc);
    rows.reals(line.conc->data(), nbconc);
    const Bed& bed = *line.bedcha;
    rows.integer(bed.maxbed);
    rows.reals(bed.values.data(), 3 * bed.maxbed);
    rows.real(line.sscmes);
  } else {
    // An error line keeps the column count and shows time 0.
    rows.real(0.0);
    rows.integer(line.error);
    // With the two values above this makes 3 * maxbed + 32, the length of a full line.
    for (int i = 0; i < 3 * line.bedcha->maxbed + 30; ++i) rows.real(0.0);
  }
}

void add_da1_values(const CoreLine& line, RowBuilder& rows) {
  rows.begin_line(kDa1Stream);
  rows.integer(line.time);
  rows.integer(line.error);
  if (is_critical(line.error)) {
    // Starts at 2 because time and code are already written. The results pointer is not read on
    // this path.
    for (int i = 2; i < kDa1LineValues; ++i) rows.integer(0);
  } else {
    // One call per value, not a loop over a list: the list would be one
    // more copy of every value, on every sub-step.
    const CoreResults& r = *line.results;
    rows.real(r.ub);
    rows.real(r.fcw);
    rows.real(r.ua);
    rows.real(r.u100);
    rows.real(r.ustcws);
    rows.real(r.ustcw);
    rows.real(r.z0);
    rows.real(r.fall);
    rows.real(r.rheight);
    rows.real(r.rlength);
    rows.real(r.c0a);
    rows.real(r.qs);
    rows.real(r.qsdir);
    rows.real(r.sedm);
    rows.real(r.sed);
    rows.real(r.seddir);
  }
}

void add_da2_values(const CoreLine& line, RowBuilder& rows) {
  rows.begin_line(kDa2Stream);
  rows.integer(line.time);
  if (is_critical(line.error)) {
    // This line has no code column, so only the time precedes the zeros; the code itself stands in
    // the .da1 line.
    for (int i = 1; i < kDa2LineValues; ++i) rows.integer(0);
  } else {
    const CoreResults& r = *line.results;
    const Oscl& o = line.model->oscl;
    const Fricf& f = line.model->fricf;
    const Timin& t = line.model->timin;
    const Prof& p = line.model->prof;
    // One call per value, as in the .da1 line.
    rows.real(o.ab);
    rows.real(o.wl);
    rows.real(r.ustcrb);
    rows.real(r.ustcrs);
    rows.real(r.ustup);
    rows.real(f.z0c);
    rows.real(f.phib);
    rows.real(f.phi100);
    rows.real(f.deltacw);
    rows.real(f.ustcs);
    rows.real(f.ustws);
    rows.real(f.ustcwse);
    rows.real(f.ustcwsb);
    rows.real(f.ustc);
    rows.real(f.ustw);
    rows.real(f.rplcoef);
    rows.real(t.tb1);
    rows.real(t.tb2);
    rows.real(t.ts1);
    rows.real(t.ts2);
    rows.real(t.perbed);
    rows.real(t.persusp);
    rows.real(p.c0);
    rows.real(p.taocws);
    rows.real(line.rhow);
    rows.real(line.visc);
  }
}

std::string dat_header() {
  std::string header = "time Error Tau0eff TauCWS z dz edrate tconc nbconc";
  // Names must follow the order in which add_cohesive_values writes the values; a column added in
  // one place has to be added in the other.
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
    // Trimmed again because tabs at the end have just become blanks, which would otherwise
    // separate the title from the note.
    title.resize(static_cast<std::size_t>(lastch(title)));
    title += kFlumeNote;
    // Cuts or pads to 80 characters. The note takes 41, so a title of up to 39 keeps it whole,
    // while one of 60 leaves room for only its first 20.
    title.resize(kDatTitleLength, ' ');
  }
  title.resize(static_cast<std::size_t>(lastch(title)));
  return title;
}

std::vector<std::string> output_file_names(const std::string& base, std::int32_t mode) {
  // The constructor picks its file pointers by position in this list, so the order must not change
  // and the core files must stay last.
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
      // An empty name stands for no file, such as a run without a parameter file.
      if (input.name->empty()) continue;
      std::error_code error;
      // Compares the files themselves, not their names, so "./a.dat" matches "a.dat" and a link
      // matches its target. An output that does not exist yet yields false and passes, so the
      // check has to run before an Output creates the files.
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
  // The .tab and .dat files share one stream, so both get the same table lines; the .dat file
  // differs by the title and header written above.
  std::vector<std::vector<OutputFile*>> streams = {{tab_, dat_}};
  if (mode <= 9) {
    da1_->write_line(
        "DT\tERR\tUB\tFCW\tUA\tU100\tUSTCWS\tUSTCW\tZ0\tFALL\tRHEIGHT\tRLENGTH\tC0A\tQS\tQSDIR\t"
        "SEDM\tSED\tSEDDIR");
    da2_->write_line(
        "IRUN\tAB\tWL\tUSTCRB\tUSTCRS\tUSTUP\tZ0C\tPHIB\tPHI100\tDELTACW\tUSTCS\tUSTWS\tUSTCWSE\t"
        "USTCWSB\tUSTC\tUSTW\tRPLCOEF\tTB1\tTB2\tTS1\tTS2\tPERBED\tPERSUSP\tC0\tTAOCWS\tRHOW\tVISC");
    streams.push_back({da1_});
    streams.push_back({da2_});
  }
  // From here on the pipeline alone writes these files, after the headers.
  rows_ = std::make_unique<RowPipeline>(std::move(streams),
                                        RowPipeline::plan_for(RowPipeline::usable_cores()));
}

Output::~Output() = default;

void Output::output1(const CohesiveLine& line) {
  RowBuilder& rows = rows_->rows();
  // In a mode with core files the row is left open for output2. If the next call is output1 again,
  // the earlier row is ended here, so two sub-steps never share one.
  if (rows.open()) rows_->end_row();  // a .tab line that no core lines followed
  add_cohesive_values(line, rows);
  // The core lines of the sub-step join the row of its .tab line.
  if (da1_ == nullptr) rows_->end_row();
}

void Output::output2(const CoreLine& line) {
  RowBuilder& rows = rows_->rows();
  // Expects a mode up to 9, as the core streams exist only then, and output1 called first for the
  // same sub-step, so that all three lines form one row.
  add_da1_values(line, rows);
  add_da2_values(line, rows);
  rows_->end_row();
}

void Output::write_codes(int input_line, const ErrList& err) {
  // The .txt file is not among the pipeline's streams, so a direct write cannot mix with its rows.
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
    // Throws at the first failed file in creation order; the files stay open.
    if (file->failed()) report_write_error(*file, console);
  }
}

void Output::close(std::ostream& console) {
  // The pipeline writes to these files, so it has to finish before they are closed.
  rows_->finish();
  const OutputFile* first_failed = nullptr;
  for (const auto& file : files_) {
    // Every file is closed even after a failure, and only then is the first failed one reported,
    // because the report throws.
    if (!file->close() && first_failed == nullptr) first_failed = file.get();
  }
  if (first_failed != nullptr) report_write_error(*first_failed, console);
}

}  // namespace lumora
