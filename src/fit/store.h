// The runs of a fit in an SQLite file, one row per run by id, with the study
// they were made from: a fit stopped at any moment continues from it. A
// rollback journal and exclusive locking, so no shared-memory file is needed
// (network file systems of clusters do not share memory between hosts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fit/problem.h"
#include "fit/shard.h"

struct sqlite3;

namespace lumora::fit {

class Store {
 public:
  // Opens the file at `path`, or creates it for the study. A file made from
  // another study (another `fingerprint`) is refused with a FitError unless
  // `fresh`, which starts it again.
  // A shard's store records which shard it is.
  Store(const std::filesystem::path& path, const Problem& problem, const std::string& fingerprint,
        bool fresh, std::optional<Shard> shard = std::nullopt);
  // Opens an existing file to read it (a shard's store, to merge it): its
  // study's hash and shard are those it records. Throws FitError when it is
  // missing or not a store.
  struct ReadOnly {};
  Store(const std::filesystem::path& path, const Problem& problem, ReadOnly);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Every stored run, by id.
  std::vector<RunRecord> load() const;
  // Stores the runs in one transaction: all of them or, if the process stops
  // meanwhile, none.
  void add(const std::vector<RunRecord>& runs);

  // The hash of the study the runs were made from.
  const std::string& hash() const { return hash_; }
  // Which shard the runs are; none for a whole fit's store.
  const std::optional<Shard>& shard() const { return shard_; }

 private:
  void exec(const std::string& sql) const;
  void open(int flags);
  void read_identity();

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  std::size_t parameters_ = 0;
  std::size_t experiments_ = 0;
  std::size_t metrics_ = 0;  // recorded per experiment
  std::string hash_;
  std::optional<Shard> shard_;
};

// The names of a run's columns after id, status and objective: the fitted
// parameters, then "<experiment>.<metric>" for every experiment and metric.
std::vector<std::string> value_columns(const Problem& problem);

// FNV-1a of the study's text and of every file its experiments read.
std::string fingerprint(const Problem& problem);

}  // namespace lumora::fit
