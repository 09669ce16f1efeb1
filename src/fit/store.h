// The runs of a fit in an SQLite file, one row per run by id, with the study
// they were made from: a fit stopped at any moment continues from it. A
// rollback journal and exclusive locking, so no shared-memory file is needed
// (network file systems of clusters do not share memory between hosts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fit/problem.h"
#include "fit/shard.h"

struct sqlite3;

namespace lumora::fit {

class Store {
 public:
  // Opens the file at `path`, or creates it for the study. A file made from
  // another study (another `fingerprint`) is refused with a FitError unless
  // `fresh`, which starts it again. So is a store in use by another process,
  // one that cannot be written, and one that fails SQLite's integrity check
  // or holds a row this program would not write (damaged).
  // A shard's store records which shard it is.
  Store(const std::filesystem::path& path, const Problem& problem, const std::string& fingerprint,
        bool fresh, std::optional<Shard> shard = std::nullopt);
  // Opens an existing file to read it (a shard's store, to merge it): its
  // study's hash and shard are those it records. Throws FitError when it is
  // missing, not a store, or damaged.
  struct ReadOnly {};
  Store(const std::filesystem::path& path, const Problem& problem, ReadOnly);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Every stored run, by id.
  std::vector<RunRecord> load() const;
  // Every stored run handed over one at a time, by id: a pass that keeps
  // none of them needs no memory for them.
  void load(const std::function<void(RunRecord&&)>& each) const;
  // The stored run of an id, if any.
  std::optional<RunRecord> load_run(std::int64_t id) const;
  // Stores the runs in one transaction: all of them or, if the process stops
  // meanwhile, none.
  void add(const std::vector<RunRecord>& runs);
  // The same for every run `source` hands to the function it is given, each
  // stored as it comes: a transaction of many runs that holds none of them.
  using RunSink = std::function<void(const RunRecord&)>;
  void add(const std::function<void(const RunSink&)>& source);

  // Numbers a method keeps beside its runs, by (run id, experiment): dream's
  // trace of a rerun for its prediction band. Stored in one transaction.
  using Traces = std::map<std::pair<std::int64_t, std::size_t>, std::vector<double>>;
  void add_traces(const Traces& traces);
  Traces traces() const;

  // The hash of the study the runs were made from.
  const std::string& hash() const { return hash_; }
  // Which shard the runs are; none for a whole fit's store.
  const std::optional<Shard>& shard() const { return shard_; }

 private:
  void exec(const std::string& sql) const;
  // The runs of "WHERE ..." or "ORDER BY ...", each checked as it is read.
  void read_runs(const std::string& which, const std::function<void(RunRecord&&)>& each) const;
  void open(int flags);
  void check_integrity();
  void read_identity();

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  std::size_t parameters_ = 0;
  std::size_t experiments_ = 0;
  std::size_t metrics_ = 0;  // recorded per experiment
  std::string hash_;
  std::optional<Shard> shard_;
  bool runs_table_ = false;
};

// The names of a run's columns after id, status and objective: the fitted
// parameters, then "<experiment>.<metric>" for every experiment and metric.
std::vector<std::string> value_columns(const Problem& problem);

// FNV-1a of the study's text and of every file its experiments read.
std::string fingerprint(const Problem& problem);

}  // namespace lumora::fit
