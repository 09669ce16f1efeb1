// The files a fit writes, and the refusal of a study whose results would
// replace one of the files it reads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fit/study.h"

namespace lumora::fit {

// BASE + suffix: "flume" and ".runs.tsv" give "flume.runs.tsv".
std::filesystem::path with_suffix(const std::filesystem::path& base, const std::string& suffix);

// Every file a whole fit (or a merge) of the study may write beside BASE: the
// store and its journal, the runs table, the best parameter file, the
// sensitivity table and the page.
std::vector<std::filesystem::path> fit_result_files(const Study& study);

// The store of a file and its rollback journal.
std::vector<std::filesystem::path> store_files(const std::filesystem::path& store);

// Throws FitError naming the study file and the experiment's line when one of
// `results` is the study file or one of an experiment's input, parameter or
// observation files: the same file under another name (a link) too.
void refuse_overwriting_inputs(const Study& study,
                               const std::vector<std::filesystem::path>& results);

}  // namespace lumora::fit
