#include "files/output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "files/output_lines.h"
#include "text/lines.h"

namespace lumora {

namespace {

static_assert(kCohesiveLineValues <= kMaxCells && kDa1LineValues <= kMaxCells &&
                  kDa2LineValues <= kMaxCells,
              "a line fits a row");
static_assert(kCohesiveLineValues + kDa1LineValues + kDa2LineValues <= kMaxRowCells,
              "the lines of a sub-step fit a row");

// The values of column I of table on a line, one call per value or group:
// unrolled over the table at compile time, so that no list of the values is
// made on every sub-step and each getter is read in place.
template <const auto& kTable, std::size_t I, typename Line>
void add_value(const Line& line, RowBuilder& rows) {
  constexpr const auto& column = kTable[I];
  if constexpr (column.from == ValueFrom::values) {
    rows.reals(column.values(line), column.size());
  } else if constexpr (column.from == ValueFrom::zero) {
    rows.real(0.0);
  } else if constexpr (column.integer) {
    rows.integer(static_cast<std::int32_t>(column.value(line)));
  } else {
    rows.real(column.value(line));
  }
}

// The same on an error line: the value where the table keeps it, else its zero.
template <const auto& kTable, std::size_t I, typename Line>
void add_error_value(const Line& line, RowBuilder& rows) {
  constexpr const auto& column = kTable[I];
  if constexpr (column.on_error == OnError::kept) {
    add_value<kTable, I>(line, rows);
  } else {
    for (int i = 0; i < column.size(); ++i) {
      if constexpr (column.on_error == OnError::integer_zero) {
        rows.integer(0);
      } else {
        rows.real(0.0);
      }
    }
  }
}

template <const auto& kTable, typename Line>
void add_values(const Line& line, bool error_line, RowBuilder& rows) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    if (error_line) {
      (add_error_value<kTable, I>(line, rows), ...);
    } else {
      (add_value<kTable, I>(line, rows), ...);
    }
  }(std::make_index_sequence<kTable.size()>());
}

}  // namespace

void add_cohesive_values(const CohesiveLine& line, RowBuilder& rows) {
  rows.begin_line(kCohesiveStream);
  add_values<kCohesiveColumns>(line, line.error != 0, rows);
}

void add_da1_values(const CoreLine& line, RowBuilder& rows) {
  rows.begin_line(kDa1Stream);
  add_values<kDa1Columns>(line, is_critical(line.error), rows);
}

void add_da2_values(const CoreLine& line, RowBuilder& rows) {
  rows.begin_line(kDa2Stream);
  add_values<kDa2Columns>(line, is_critical(line.error), rows);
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
                        const std::string& constfile) {
  const struct {
    const std::string* name;
    const char* what;
  } inputs[] = {{&infile, "input file"}, {&constfile, "parameter file"}};
  for (const std::string& output : outputs) {
    for (const auto& input : inputs) {
      if (input.name->empty()) continue;
      std::error_code error;
      if (std::filesystem::equivalent(output, *input.name, error)) {
        throw Error("The output file " + output + " would overwrite the " + input.what + ".");
      }
    }
  }
}

namespace {

// A file of the run, opened but not yet changed.
struct Opened {
  int fd = -1;
  bool created = false;  // by this run: removed again if the run cannot start
};

// Opens `name` for writing without emptying it, for reading too where it
// can, creating it when it does not exist.
Opened open_unchanged(const std::string& name) {
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY;
  constexpr mode_t kMode = 0666;  // less the umask, as any new file
  Opened file;
  for (;;) {
    file.fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, kMode);
    if (file.fd >= 0) {
      file.created = true;
      return file;
    }
    if (errno == EINTR) continue;
    if (errno != EEXIST) return file;
    // A regular file is read back when it must be cut; anything else (a
    // device, a pipe) is opened for writing only, as a pipe must be.
    struct stat info;
    const bool regular = ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    file.fd = regular ? ::open(name.c_str(), O_RDWR | kFlags) : -1;
    if (file.fd < 0 && (!regular || errno == EACCES)) {
      file.fd = ::open(name.c_str(), O_WRONLY | kFlags);
    }
    // Gone again since: try to create it once more.
    if (file.fd < 0 && errno == ENOENT) continue;
    return file;
  }
}

// False when another run holds the lock. A file system that cannot lock
// lets the run go on without it.
bool lock_for_the_run(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
}

}  // namespace

std::vector<std::unique_ptr<OutputFile>> open_output_files(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<OutputFile>> files;
  try {
    for (const std::string& name : names) {
      const Opened opened = open_unchanged(name);
      if (opened.fd < 0) {
        const std::string message = "Error during opening of the file " + name;
        throw Error(message, message + '\n');
      }
      files.push_back(std::make_unique<OutputFile>(name, opened.fd, opened.created));
      if (files.size() == 1 && !lock_for_the_run(opened.fd)) {
        throw Error(name + " is being written by another run.");
      }
    }
  } catch (...) {
    for (const auto& file : files) file->discard();
    throw;
  }
  return files;
}

Output::Output(const std::string& base, std::int32_t mode, const std::string& line1)
    : files_(open_output_files(output_file_names(base, mode))) {
  for (const auto& file : files_) file->also_report_to(&any_failed_);
  tab_ = files_[0].get();
  dat_ = files_[1].get();
  txt_ = files_[2].get();
  if (mode <= 9) {
    da1_ = files_[3].get();
    da2_ = files_[4].get();
  }
  std::vector<std::vector<OutputFile*>> streams = {{tab_, dat_}};
  if (mode <= 9) {
    streams.push_back({da1_});
    streams.push_back({da2_});
  }
  try {
    rows_ = std::make_unique<RowPipeline>(std::move(streams),
                                          RowPipeline::plan_for(RowPipeline::usable_cores()));
  } catch (const std::bad_alloc&) {
    // Short of memory before the run could start: the files stay as they were.
    for (const auto& file : files_) file->discard();
    throw;
  }
  // All is in place: now the files may lose what they held.
  for (const auto& file : files_) file->empty();
  dat_->write_line(dat_title(line1, mode));
  dat_->write_line(dat_header());
  if (mode <= 9) {
    da1_->write_line(da1_header());
    da2_->write_line(da2_header());
  }
  // The headers reach the disk now, before any line of results: on a disk
  // that fills up, a later flush of one file would find no room for them
  // while the others kept theirs. A failed write here stops the run at its
  // first sub-step, as any write error does.
  for (OutputFile* table : {tab_, dat_, da1_, da2_}) {
    if (table != nullptr) table->flush();
  }
  // From here on the pipeline alone writes these files, after the headers.
}

Output::~Output() {
  if (!closed_) finish_files();
}

void Output::line(const CohesiveLine& line, const CoreLine* core) {
  // The lines of one sub-step make one row.
  RowBuilder& rows = rows_->rows();
  add_cohesive_values(line, rows);
  if (core != nullptr) {
    add_da1_values(*core, rows);
    add_da2_values(*core, rows);
  }
  if (!rows_->end_row()) throw std::logic_error("a line that is not all finite numbers");
}

void Output::rejected(int input_line, const ErrList& codes) {
  txt_->write_line(code_line(input_line, codes));
}

void Output::note(const InputNote& note) {
  txt_->write_line(note.text);
  noted_ = true;
}

namespace {

[[noreturn]] void report_write_error(const OutputFile& file) {
  throw Error("Error during writing of the file " + file.name());
}

}  // namespace

void Output::finish_files() {
  closed_ = true;
  rows_->finish();
  for (const auto& file : files_) file->flush();
  if (!failed()) return;
  // The sub-steps that every table file holds whole: the .dat file has two
  // header lines before them, the .da1 and .da2 files one, and no line for
  // the initial state.
  struct Table {
    OutputFile* file;
    std::int64_t header_lines;
    std::int64_t initial_lines;
  };
  // No allocation here: this runs on the way out of a run short of memory too.
  const std::array<Table, 4> all = {{{tab_, 0, 1}, {dat_, 2, 1}, {da1_, 1, 0}, {da2_, 1, 0}}};
  const std::span<const Table> tables(all.data(), da1_ != nullptr ? 4 : 2);
  std::int64_t rows = tab_->complete_lines();
  for (const Table& t : tables) {
    const std::int64_t lines = t.file->complete_lines() - t.header_lines;
    rows = std::min(rows, lines < 0 ? 0 : lines + (1 - t.initial_lines));
  }
  for (const Table& t : tables) {
    const std::int64_t kept = rows - (1 - t.initial_lines);
    t.file->cut_back(t.header_lines + std::max<std::int64_t>(kept, 0));
  }
  txt_->cut_back(txt_->complete_lines());
}

void Output::close() {
  if (!closed_) finish_files();
  const OutputFile* first_failed = nullptr;
  for (const auto& file : files_) {
    if (!file->close() && first_failed == nullptr) first_failed = file.get();
  }
  if (first_failed != nullptr) report_write_error(*first_failed);
}

}  // namespace lumora
