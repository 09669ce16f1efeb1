// A fit resumed from its store gives what the fit gave whole: memory keeps of
// each run only its point and objective, so the console's metrics of the best
// run and the files come from the store's rows, whether this process ran them
// or not.
#include "fit/runner.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Every file of the folder but the store, by name.
std::map<std::string, std::string> results(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".sqlite")) files[name] = read_text(entry.path());
  }
  return files;
}

void execute(const fs::path& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.string().c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(handle);
}

TEST(Runner, AResumedFitPrintsAndWritesWhatTheWholeFitDid) {
  const std::string methods[] = {
      kTwinMethod,  // lhs of 300 runs and a polish of 200
      "[method]\nname = \"dds\"\nruns = 120\nseed = 4\npolish = \"sbplx\"\npolish_runs = 20\n"};
  // What the store keeps of the first fit: every run (none is run again), two
  // ids in three, the first 120 runs (dds's without its polish).
  const char* const kept[] = {"", "DELETE FROM runs WHERE id % 3 = 1",
                              "DELETE FROM runs WHERE id >= 120"};
  for (const std::string& method : methods) {
    const testing_files::TempFolder whole;
    const fs::path study = write_twin(whole.path(), 0.02, method);
    const Outcome first = fit({study.string(), "--threads", "2", "--quiet"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_NE(first.out.find("\nexperiment "), std::string::npos) << first.out;  // the metrics
    for (const char* sql : kept) {
      SCOPED_TRACE(method + sql);
      const testing_files::TempFolder resumed;
      write_twin(resumed.path(), 0.02, method);
      fs::copy_file(whole / "twin.fit.sqlite", resumed / "twin.fit.sqlite");
      execute(resumed / "twin.fit.sqlite", sql);
      const Outcome again = fit({(resumed / "fit.toml").string(), "--threads", "3", "--quiet"});
      ASSERT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(again.out, first.out);
      EXPECT_EQ(again.err, first.err);
      EXPECT_EQ(results(resumed.path()), results(whole.path()));
    }
  }
}

}  // namespace
}  // namespace lumora::fit
