/*
 * Keeps the runs of a fit in one SQLite file and refuses a file that does not fit the study.
 * Opening an existing file checks its pages, then reads the study's hash and shard; a writing open
 * next compares the hash and, in a new file, makes the tables. Runs are read through read_runs,
 * which checks them cell by cell, and written in one transaction per batch. Both directions rely
 * on the column order of value_columns. The methods share the connection db_, and a Statement on
 * it has to be gone before it is closed.
 */
#include "fit/store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "fit/fit_error.h"
#include "fit/method.h"

namespace lumora::fit {

namespace {

// Makes a name an SQL identifier, with inner quotes doubled: a"b becomes "a""b". Column names
// contain a dot, which unquoted would read as table.column.
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// SQLite's failure in the words of a fit: who holds the file, what cannot be
// written, that it is damaged.
[[noreturn]] void fail(sqlite3* db, const std::filesystem::path& path) {
  // The cause is read from the connection, so this has to run before another call on db replaces
  // its error code, and before db is closed.
  const std::string name = path.string();
  switch (sqlite3_errcode(db)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw FitError(name + " is in use by another lumora-fit");
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      throw FitError("cannot write in the folder of " + name);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      throw FitError(name + " is damaged: run with --fresh");
    case SQLITE_FULL:
      throw FitError(name + ": the disk is full");
    default:
      throw FitError(name + ": " + sqlite3_errmsg(db));
  }
}

[[noreturn]] void damaged(const std::filesystem::path& path, std::int64_t row) {
  throw FitError(path.string() + " is damaged (row " + std::to_string(row) + "): run with --fresh");
}

// Owns one prepared statement and finalizes it on scope exit, also when an exception unwinds. When
// preparing fails, SQLite leaves the pointer null, so the throwing constructor has nothing to
// free.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql, const std::filesystem::path& path) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      fail(db, path);
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

  // The next row, or false at the end; a failure on the way throws.
  bool next_row(const std::filesystem::path& path) {
    const int status = sqlite3_step(statement_);
    if (status == SQLITE_ROW) return true;
    if (status != SQLITE_DONE) fail(db_, path);
    return false;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

void bind_real(sqlite3_stmt* statement, int index, double value) {
  // NaN is stored as NULL (SQLite has no NaN).
  if (std::isnan(value)) {
    sqlite3_bind_null(statement, index);
  } else {
    sqlite3_bind_double(statement, index, value);
  }
}

double column_real(sqlite3_stmt* statement, int index) {
  if (sqlite3_column_type(statement, index) == SQLITE_NULL) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return sqlite3_column_double(statement, index);
}

// A cell that holds a number or nothing (NaN): what the store writes.
bool is_real(sqlite3_stmt* statement, int index) {
  const int type = sqlite3_column_type(statement, index);
  return type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL;
}

// The text of a cell, or nothing when it holds no text.
std::optional<std::string> column_text(sqlite3_stmt* statement, int index) {
  if (sqlite3_column_type(statement, index) != SQLITE_TEXT) return std::nullopt;
  // The text is fetched before its length, as sqlite3_column_bytes then counts the bytes of that
  // same UTF-8 form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The status column holds either this word or kFailed followed by the reason. read_runs accepts
// nothing else, so changing either constant makes existing stores read as damaged.
constexpr std::string_view kOk = "ok";
// A store made before it kept traces gets the table when it is next opened to write.
constexpr const char* kCreateTraces =
    "CREATE TABLE IF NOT EXISTS traces (run INTEGER NOT NULL, experiment INTEGER NOT NULL, "
    "data BLOB NOT NULL, PRIMARY KEY (run, experiment))";
constexpr std::string_view kFailed = "failed: ";

}  // namespace

// The order here is the table's layout: read_runs and add go by position, parameters first, then
// the metrics experiment by experiment. Reordering it would put values under the wrong names.
std::vector<std::string> value_columns(const Problem& problem) {
  std::vector<std::string> names;
  for (const FittedParameter& p : problem.study().fitted) names.push_back(p.key);
  for (const Experiment& e : problem.experiments()) {
    for (std::size_t m = 0; m < recorded_metrics(problem.study()); ++m) {
      names.push_back(e.plan.label + "." + std::string(recorded_metric_name(problem.study(), m)));
    }
  }
  return names;
}

std::string fingerprint(const Problem& problem) {
  // The 64-bit FNV-1a starting value; the multiplier below is its prime, and the product wraps
  // modulo 2^64 by design.
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&](std::string_view bytes) {
    for (unsigned char c : bytes) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    hash ^= 0xff;  // ends each text, so that moving bytes between them changes the hash
    hash *= 1099511628211ull;
  };
  const Study& study = problem.study();
  // A method may supply its own text to hash; otherwise the whole study text counts, so that any
  // edit to it gives another fingerprint.
  add(study.method->fingerprint_text ? study.method->fingerprint_text(study) : study.text);
  for (const Experiment& e : problem.experiments()) {
    add(file_text(e.plan.input));
    // Contents are hashed, not paths. A file that is not named still adds an empty text with its
    // end mark, so the same bytes given as params or as observed hash differently.
    add(e.plan.params.empty() ? "" : file_text(e.plan.params));
    add(e.plan.observed.empty() ? "" : file_text(e.plan.observed));
  }
  std::ostringstream out;
  out << std::hex << hash;
  return out.str();
}

Store::Store(const std::filesystem::path& path, const Problem& problem,
             const std::string& fingerprint, bool fresh, std::optional<Shard> shard)
    : path_(path),
      parameters_(problem.study().fitted.size()),
      experiments_(problem.experiments().size()),
      metrics_(recorded_metrics(problem.study())) {
  if (fresh) {
    std::filesystem::remove(path);
    // A rollback journal left by the old file must not be applied to the new one.
    std::filesystem::remove(path.string() + "-journal");
  }
  std::error_code error;
  // On an error file_size returns the largest value, which is above 0, so the error has to be
  // tested too. A missing or empty file counts as new.
  const bool resuming = std::filesystem::file_size(path, error) > 0 && !error;
  open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    // SQLite now keeps the file locks it takes until the connection closes, instead of releasing
    // them after each transaction.
    exec("PRAGMA locking_mode = EXCLUSIVE");
    exec("PRAGMA journal_mode = DELETE");
    // Comes before the first statement that may write, so a damaged file is not altered.
    if (resuming) check_integrity();
    exec("CREATE TABLE IF NOT EXISTS study (text TEXT NOT NULL, hash TEXT NOT NULL)");
    read_identity();
    if (!hash_.empty() && hash_ != fingerprint) {
      throw FitError(path.string() +
                     " holds the runs of another study (or of other input files): run with "
                     "--fresh to start again, or name another out");
    }
    exec(kCreateTraces);
    // No hash means that the study table has no row yet: the file is new, or an earlier creation
    // stopped before its COMMIT.
    if (hash_.empty()) {
      std::string create =
          "CREATE TABLE runs (id INTEGER PRIMARY KEY, status TEXT NOT NULL, "
          "objective REAL";
      for (const std::string& name : value_columns(problem))
        create += ", " + quoted(name) + " REAL";
      // The runs table, the study row and the shard appear together or not at all. If the process
      // stops in between, the next opening finds an empty study table and no runs, and creates
      // them again.
      exec("BEGIN");
      exec(create + ")");
      Statement insert(db_, "INSERT INTO study (text, hash) VALUES (?, ?)", path_);
      sqlite3_bind_text(insert.get(), 1, problem.study().text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert.get(), 2, fingerprint.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert.get()) != SQLITE_DONE) fail(db_, path_);
      // The argument is used only for a new store; on a resume shard_ keeps what read_identity
      // found in the file.
      if (shard) {
        exec("CREATE TABLE shard (number INTEGER NOT NULL, count INTEGER NOT NULL)");
        exec("INSERT INTO shard VALUES (" + std::to_string(shard->index) + ", " +
             std::to_string(shard->count) + ")");
      }
      exec("COMMIT");
      hash_ = fingerprint;
      shard_ = shard;
    }
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the connection is closed here.
    // Unwinding has already finalized the statements, and closing rolls back an open transaction.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Store::Store(const std::filesystem::path& path, const Problem& problem, ReadOnly)
    : path_(path),
      parameters_(problem.study().fitted.size()),
      experiments_(problem.experiments().size()),
      metrics_(recorded_metrics(problem.study())) {
  if (!std::filesystem::is_regular_file(path)) throw FitError(path.string() + ": no such store");
  open(SQLITE_OPEN_READONLY);
  try {
    try {
      check_integrity();
    } catch (const FitError&) {
      // A file named as a store that is none (a mistyped name), not a damaged one.
      if (sqlite3_errcode(db_) == SQLITE_NOTADB)
        throw FitError(path.string() + " is not the store of a fit");
      throw;
    }
    read_identity();
    if (hash_.empty()) throw FitError(path.string() + " is not the store of a fit");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

void Store::open(int flags) {
  if (sqlite3_open_v2(path_.string().c_str(), &db_, flags, nullptr) == SQLITE_OK) return;
  // SQLite usually returns a handle even when opening fails, and it must still be closed. It is
  // held locally until fail has read its error; db_ goes back to null.
  sqlite3* db = db_;
  db_ = nullptr;
  // Handled apart because fail would report SQLITE_CANTOPEN as a folder that cannot be written,
  // which is misleading when only reading.
  const bool reading = (flags & SQLITE_OPEN_READONLY) != 0;
  if (db == nullptr || (reading && sqlite3_errcode(db) == SQLITE_CANTOPEN)) {
    sqlite3_close(db);
    throw FitError(path_.string() + ": cannot be opened");
  }
  try {
    fail(db, path_);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
}

// SQLite's own check of the file's pages and indexes, before its runs are
// trusted: a damaged store is named so, not read into a wrong resume.
void Store::check_integrity() {
  Statement check(db_, "PRAGMA quick_check", path_);
  // A sound file gives the text "ok" as its first row; no row, another text or a cell without text
  // counts as damage.
  if (!check.next_row(path_) || column_text(check.get(), 0) != "ok") {
    throw FitError(path_.string() + " is damaged: run with --fresh");
  }
}

// The study's hash and the shard, as far as the file records them.
void Store::read_identity() {
  {
    Statement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", path_);
    bool study = false, shard = false;
    runs_table_ = false;
    while (tables.next_row(path_)) {
      const std::string name = column_text(tables.get(), 0).value_or("");
      study = study || name == "study";
      shard = shard || name == "shard";
      runs_table_ = runs_table_ || name == "runs";
    }
    // Only a read-only opening can find no study table, since the writing constructor creates it
    // first. Without a runs table either, hash_ stays empty and the caller decides.
    if (!study) {
      if (runs_table_) throw FitError(path_.string() + " is damaged: run with --fresh");
      return;
    }
    if (shard) {
      Statement select(db_, "SELECT number, count FROM shard", path_);
      if (select.next_row(path_)) {
        const sqlite3_int64 index = sqlite3_column_int64(select.get(), 0);
        const sqlite3_int64 count = sqlite3_column_int64(select.get(), 1);
        // Together the tests give 1 <= index <= count <= the largest int, so both casts below keep
        // their values. Shard 3 of 2 is refused.
        if (sqlite3_column_type(select.get(), 0) != SQLITE_INTEGER ||
            sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || index < 1 || index > count ||
            count > std::numeric_limits<int>::max()) {
          throw FitError(path_.string() + " is damaged: run with --fresh");
        }
        shard_ = Shard{static_cast<int>(index), static_cast<int>(count)};
      }
    }
  }
  Statement select(db_, "SELECT hash FROM study", path_);
  if (select.next_row(path_)) {
    const std::optional<std::string> hash = column_text(select.get(), 0);
    if (!hash || hash->empty()) throw FitError(path_.string() + " is damaged: run with --fresh");
    hash_ = *hash;
  }
  // A study without its runs, or runs without their study: not a store this
  // program left (it makes both in one transaction).
  if (hash_.empty() == runs_table_) {
    throw FitError(path_.string() + " is damaged: run with --fresh");
  }
}

Store::~Store() { sqlite3_close(db_); }

void Store::exec(const std::string& sql) const {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is dropped because fail takes its wording from the connection.
    sqlite3_free(message);
    fail(db_, path_);
  }
}

std::vector<RunRecord> Store::load() const {
  std::vector<RunRecord> runs;
  load([&](RunRecord&& run) { runs.push_back(std::move(run)); });
  return runs;
}

std::optional<RunRecord> Store::load_run(std::int64_t id) const {
  std::optional<RunRecord> found;
  read_runs("WHERE id = " + std::to_string(id), [&](RunRecord&& run) { found = std::move(run); });
  return found;
}

void Store::load(const std::function<void(RunRecord&&)>& each) const {
  // Ids rise strictly in a store this program wrote (the table's key); a
  // crafted or damaged schema may give them otherwise, and a resume must not
  // take one run for another.
  std::optional<std::int64_t> last;
  read_runs("ORDER BY id", [&](RunRecord&& run) {
    if (last && run.id <= *last) damaged(path_, run.id);
    last = run.id;
    each(std::move(run));
  });
}

void Store::read_runs(const std::string& which,
                      const std::function<void(RunRecord&&)>& each) const {
  Statement select(db_, "SELECT * FROM runs " + which, path_);
  // id, status and objective, then the values: 2 parameters and 3 experiments of 2 metrics make 3
  // + 2 + 6 = 11 columns. Another count means that the positions below would not line up.
  const int columns = static_cast<int>(3 + parameters_ + experiments_ * metrics_);
  if (sqlite3_column_count(select.get()) != columns) {
    throw FitError(path_.string() + " is damaged: run with --fresh");
  }
  while (select.next_row(path_)) {
    sqlite3_stmt* s = select.get();
    RunRecord run;
    run.id = sqlite3_column_int64(s, 0);
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) damaged(path_, run.id);
    // Every row as this program writes it, or the store is damaged: a
    // resume must not build on a run it cannot read.
    const std::optional<std::string> status = column_text(s, 1);
    if (!status || (*status != kOk && !status->starts_with(kFailed))) damaged(path_, run.id);
    run.ok = *status == kOk;
    if (!run.ok) run.failure = status->substr(kFailed.size());
    for (int column = 2; column < columns; ++column) {
      // sqlite3_column_double would turn text into a number, 0.0 if it finds none, so the type is
      // checked before any value is read.
      if (!is_real(s, column)) damaged(path_, run.id);
    }
    run.objective = column_real(s, 2);
    // A failed run may have no objective, but its parameters must be finite as well, as checked
    // below. Metrics may be NaN in either case.
    if (run.ok && !std::isfinite(run.objective)) damaged(path_, run.id);
    int column = 3;
    for (std::size_t p = 0; p < parameters_; ++p) {
      run.values.push_back(column_real(s, column++));
      if (!std::isfinite(run.values.back())) damaged(path_, run.id);
    }
    run.metrics.resize(experiments_);
    for (MetricValues& metrics : run.metrics) {
      // Entries from metrics_ on have no column and stay NaN.
      metrics.fill(std::nan(""));
      for (std::size_t m = 0; m < metrics_; ++m) metrics[m] = column_real(s, column++);
    }
    each(std::move(run));
  }
}

void Store::add_traces(const Traces& traces) {
  if (traces.empty()) return;
  exec("BEGIN");
  try {
    Statement insert(db_, "INSERT OR REPLACE INTO traces VALUES (?, ?, ?)", path_);
    for (const auto& [key, data] : traces) {
      sqlite3_stmt* s = insert.get();
      // A statement that has been stepped must be reset before it takes new bindings. They survive
      // the reset, but all three are set again here.
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, key.first);
      sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(key.second));
      sqlite3_bind_blob64(s, 3, data.data(), data.size() * sizeof(double), SQLITE_TRANSIENT);
      if (sqlite3_step(s) != SQLITE_DONE) fail(db_, path_);
    }
    exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

Store::Traces Store::traces() const {
  Traces traces;
  bool table = false;
  {
    Statement tables(db_, "SELECT name FROM sqlite_master WHERE name = 'traces'", path_);
    table = tables.next_row(path_);
  }
  if (!table) return traces;  // a store read before it kept any
  Statement select(db_, "SELECT run, experiment, data FROM traces", path_);
  while (select.next_row(path_)) {
    sqlite3_stmt* s = select.get();
    const std::int64_t run = sqlite3_column_int64(s, 0);
    const sqlite3_int64 experiment = sqlite3_column_int64(s, 1);
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(s, 2));
    // The blob is a plain run of doubles, so its size must divide evenly: 20 bytes would be two
    // and a half. The experiment must be one of this study's.
    if (sqlite3_column_type(s, 2) != SQLITE_BLOB || bytes % sizeof(double) != 0 ||
        experiment < 0 || static_cast<std::size_t>(experiment) >= experiments_) {
      damaged(path_, run);
    }
    std::vector<double> data(bytes / sizeof(double));
    // Copied out because SQLite's pointer lasts only until the next step.
    std::memcpy(data.data(), sqlite3_column_blob(s, 2), bytes);
    traces.emplace(std::pair{run, static_cast<std::size_t>(experiment)}, std::move(data));
  }
  return traces;
}

void Store::add(const std::vector<RunRecord>& runs) {
  if (runs.empty()) return;
  add([&](const RunSink& store) {
    for (const RunRecord& run : runs) store(run);
  });
}

// Leaves by COMMIT when source returns, or by ROLLBACK when source or an insert throws. source
// must not call add or add_traces on this store, as SQLite refuses a BEGIN inside a transaction.
void Store::add(const std::function<void(const RunSink&)>& source) {
  const std::size_t columns = 3 + parameters_ + experiments_ * metrics_;
  // A run whose id is already stored replaces the old row. There is one placeholder per column,
  // counted as in read_runs.
  std::string sql = "INSERT OR REPLACE INTO runs VALUES (?";
  for (std::size_t i = 1; i < columns; ++i) sql += ", ?";
  sql += ")";
  exec("BEGIN");
  try {
    Statement insert(db_, sql, path_);
    // The function handed over refers to the local insert, so source must not keep it beyond its
    // own call.
    source([&](const RunRecord& run) {
      sqlite3_stmt* s = insert.get();
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, run.id);
      const std::string status = run.ok ? std::string(kOk) : std::string(kFailed) + run.failure;
      sqlite3_bind_text(s, 2, status.c_str(), -1, SQLITE_TRANSIENT);
      bind_real(s, 3, run.objective);
      // Bindings count from 1 and result columns from 0: the parameters start at 4 here and at 3
      // in read_runs. Values go by position, so run.values needs parameters_ entries and
      // run.metrics experiments_.
      int index = 4;
      for (double value : run.values) bind_real(s, index++, value);
      for (const MetricValues& metrics : run.metrics) {
        for (std::size_t m = 0; m < metrics_; ++m) bind_real(s, index++, metrics[m]);
      }
      if (sqlite3_step(s) != SQLITE_DONE) fail(db_, path_);
    });
  } catch (...) {
    // The failure that stopped the batch is the one to tell, not the rollback's.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  exec("COMMIT");
}

}  // namespace lumora::fit
