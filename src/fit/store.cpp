#include "fit/store.h"

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "fit/fit_error.h"
#include "fit/method.h"

namespace lumora::fit {

namespace {

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql, const std::filesystem::path& path) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
      throw FitError(path.string() + ": " + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return statement_; }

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

std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

constexpr std::string_view kOk = "ok";
constexpr std::string_view kFailed = "failed: ";

}  // namespace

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
  add(study.method->fingerprint_text ? study.method->fingerprint_text(study) : study.text);
  for (const Experiment& e : problem.experiments()) {
    add(file_text(e.plan.input));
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
    std::filesystem::remove(path.string() + "-journal");
  }
  open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    exec("PRAGMA locking_mode = EXCLUSIVE");
    exec("PRAGMA journal_mode = DELETE");
    exec("CREATE TABLE IF NOT EXISTS study (text TEXT NOT NULL, hash TEXT NOT NULL)");
    read_identity();
    if (!hash_.empty() && hash_ != fingerprint) {
      throw FitError(path.string() +
                     " holds the runs of another study (or of other input files): run with "
                     "--fresh to start again, or name another out");
    }
    if (hash_.empty()) {
      std::string create =
          "CREATE TABLE runs (id INTEGER PRIMARY KEY, status TEXT NOT NULL, "
          "objective REAL";
      for (const std::string& name : value_columns(problem))
        create += ", " + quoted(name) + " REAL";
      exec("BEGIN");
      exec(create + ")");
      Statement insert(db_, "INSERT INTO study (text, hash) VALUES (?, ?)", path_);
      sqlite3_bind_text(insert.get(), 1, problem.study().text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert.get(), 2, fingerprint.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert.get()) != SQLITE_DONE)
        throw FitError(path.string() + ": " + sqlite3_errmsg(db_));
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
    read_identity();
    if (hash_.empty()) throw FitError(path.string() + " is not the store of a fit");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

void Store::open(int flags) {
  if (sqlite3_open_v2(path_.string().c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "cannot be opened";
    sqlite3_close(db_);
    db_ = nullptr;
    throw FitError(path_.string() + ": " + message);
  }
}

// The study's hash and the shard, as far as the file records them.
void Store::read_identity() {
  {
    Statement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", path_);
    bool study = false, shard = false;
    while (sqlite3_step(tables.get()) == SQLITE_ROW) {
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
      study = study || name == "study";
      shard = shard || name == "shard";
    }
    if (!study) return;
    if (shard) {
      Statement select(db_, "SELECT number, count FROM shard", path_);
      if (sqlite3_step(select.get()) == SQLITE_ROW) {
        shard_ = Shard{sqlite3_column_int(select.get(), 0), sqlite3_column_int(select.get(), 1)};
      }
    }
  }
  Statement select(db_, "SELECT hash FROM study", path_);
  if (sqlite3_step(select.get()) == SQLITE_ROW) {
    hash_ = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
  }
}

Store::~Store() { sqlite3_close(db_); }

void Store::exec(const std::string& sql) const {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw FitError(path_.string() + ": " + text);
  }
}

std::vector<RunRecord> Store::load() const {
  std::vector<RunRecord> runs;
  Statement select(db_, "SELECT * FROM runs ORDER BY id", path_);
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    RunRecord run;
    run.id = sqlite3_column_int64(s, 0);
    const std::string status = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    run.ok = status == kOk;
    if (!run.ok && status.starts_with(kFailed)) run.failure = status.substr(kFailed.size());
    run.objective = column_real(s, 2);
    int column = 3;
    for (std::size_t p = 0; p < parameters_; ++p) run.values.push_back(column_real(s, column++));
    run.metrics.resize(experiments_);
    for (MetricValues& metrics : run.metrics) {
      metrics.fill(std::nan(""));
      for (std::size_t m = 0; m < metrics_; ++m) metrics[m] = column_real(s, column++);
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

void Store::add(const std::vector<RunRecord>& runs) {
  if (runs.empty()) return;
  const std::size_t columns = 3 + parameters_ + experiments_ * metrics_;
  std::string sql = "INSERT OR REPLACE INTO runs VALUES (?";
  for (std::size_t i = 1; i < columns; ++i) sql += ", ?";
  sql += ")";
  exec("BEGIN");
  try {
    Statement insert(db_, sql, path_);
    for (const RunRecord& run : runs) {
      sqlite3_stmt* s = insert.get();
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, run.id);
      const std::string status = run.ok ? std::string(kOk) : std::string(kFailed) + run.failure;
      sqlite3_bind_text(s, 2, status.c_str(), -1, SQLITE_TRANSIENT);
      bind_real(s, 3, run.objective);
      int index = 4;
      for (double value : run.values) bind_real(s, index++, value);
      for (const MetricValues& metrics : run.metrics) {
        for (std::size_t m = 0; m < metrics_; ++m) bind_real(s, index++, metrics[m]);
      }
      if (sqlite3_step(s) != SQLITE_DONE)
        throw FitError(path_.string() + ": " + sqlite3_errmsg(db_));
    }
  } catch (...) {
    exec("ROLLBACK");
    throw;
  }
  exec("COMMIT");
}

}  // namespace lumora::fit
