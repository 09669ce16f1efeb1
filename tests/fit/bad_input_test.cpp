// Each bad input: one message on standard error naming the study file and line
// (or the key), exit status 1, and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "fit/command.h"
#include "text/freeform_read.h"
#include "twin_fixture.h"

namespace lumora::fit {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const char* kGoodExperiment = "[[experiment]]\ninput = \"twin.in\"\n";
const char* kGoodParameters = "[parameters]\nE0 = { min = 1e-6, max = 1e-4, scale = \"log\" }\n";

// One study that must be refused. The name only labels a failed check; the study is the full text
// of fit.toml.
struct BadCase {
  const char* name;
  std::string study;
  // Compared in full, without its closing newline. The scratch folder is written as FOLDER, and a
  // leading "FOLDER/" is left off only when the message starts with the study file itself.
  std::string message;  // the whole of standard error, after the folder
};

std::vector<BadCase> bad_cases() {
  // Held as std::string so that + joins them with literals; two plain character pointers cannot be
  // added.
  const std::string e = kGoodExperiment, p = kGoodParameters;
  const std::string dream = "[method]\nname = \"dream\"\n", sigma = "[likelihood]\nsigma = 0.02\n";
  // Some values sit just past a limit. Three parameters at 1000 levels make 1000 * 1000 * 1000 =
  // 1000000000 runs, above the 100000000 allowed. 1000 base samples lie between the powers 512 and
  // 1024, and the message offers both. 4294967308 is 2^32 + 12, which cut to 32 bits would pass as
  // 12. The comment line of "line too long" is "# " plus the full limit, so two characters over.
  // Numbers such as 0.10000000000000001 are 0.1 printed with 17 significant digits.
  return {
      {"syntax error", e + "[parameters\nE0 = 1\n",
       "fit.toml:3: Error while parsing table header: expected ']', saw '\\n'"},
      {"unknown parameter key", e + "[parameters]\nE00 = { min = 1, max = 2 }\n",
       "fit.toml:4: \"E00\" is not a parameter key"},
      {"min not below max", e + "[parameters]\nTEROA = { min = 2, max = 0.1 }\n",
       "fit.toml:4: TEROA: min (2) must be less than max (0.10000000000000001)"},
      {"equal min and max", e + "[parameters]\nTEROA = { min = 2, max = 2 }\n",
       "fit.toml:4: TEROA: min (2) must be less than max (2)"},
      {"log scale with min 0", e + "[parameters]\nE0 = { min = 0, max = 1e-4, scale = \"log\" }\n",
       "fit.toml:4: E0: a log scale needs min > 0 (min is 0)"},
      {"value the model does not accept", e + p + "WSCLAY = { value = 30 }\n",
       "fit.toml:5: WSCLAY = 30 is not accepted: WSCLAY must be between 0 and 21."},
      {"range end the model does not accept",
       e + "[parameters]\nE0 = 1e-5\nWSCLAY = 3\nRKERO = { min = 1, max = 2 }\nDOCOMPACT = { value "
           "= 0.5 }\n",
       "fit.toml:7: DOCOMPACT = 0.5 is not accepted: DOCOMPACT takes a whole number."},
      {"integer key given a range", e + p + "DOCOMPACT = { min = 0, max = 1 }\n",
       "fit.toml:5: DOCOMPACT is a whole number: it can only be fixed ({ value = ... })"},
      {"nothing to fit", e + "[parameters]\nE0 = 1e-5\n",
       "fit.toml:3: [parameters] has no range to fit ({ min, max })"},
      {"unknown key", e + "wieght = 2\n" + p,
       "fit.toml:3: unknown key \"wieght\" in [[experiment]]"},
      {"unknown metric", e + p + "[objective]\nmetric = \"rsme\"\n",
       "fit.toml:6: objective.metric \"rsme\" is not one of rmse | rmse_log10 | mae | bias | "
       "pbias | r | nse | kge | willmott_d | bss | mean | max | min | final | integral"},
      {"unknown method", e + p + "[method]\nname = \"annealing\"\n",
       "fit.toml:6: method.name \"annealing\" is not one of lhs | grid | dds | morris | sobol | "
       "sceua | dream"},
      {"no runs", e + p + "[method]\nruns = 0\n", "fit.toml:6: method.runs must be at least 1"},
      {"runs past their range", e + p + "[method]\nruns = 4294967308\n",
       "fit.toml:6: method.runs must be at most 100000000"},
      {"sobol of other than a power of two", e + p + "[method]\nname = \"sobol\"\nruns = 1000\n",
       "fit.toml:7: method.runs = 1000: sobol takes a power of two of base samples; the nearest "
       "are 512 or 1024"},
      {"a setting of another method", e + p + "[method]\nname = \"dds\"\nsample = \"sobol\"\n",
       "fit.toml:7: unknown key \"sample\" in [method]"},
      {"a summary of the output with a search",
       "[[experiment]]\ninput = \"mode10.in\"\n" + p +
           "[objective]\nmetric = \"max\"\n[method]\nname = \"dds\"\n",
       "fit.toml:7: objective.metric \"max\" summarises the model's output, with no observations "
       "to fit: it takes lhs, morris or sobol, without a polish, not dds"},
      {"a summary of the output with a polish",
       "[[experiment]]\ninput = \"mode10.in\"\n" + p +
           "[objective]\nmetric = \"final\"\n[method]\npolish = \"sbplx\"\n",
       "fit.toml:7: objective.metric \"final\" summarises the model's output, with no "
       "observations to fit: it takes lhs, morris or sobol, without a polish"},
      {"no batch", e + p + "[method]\nname = \"dds\"\nbatch = 0\n",
       "fit.toml:7: method.batch must be at least 1"},
      {"unknown sample", e + p + "[method]\nsample = \"halton\"\n",
       "fit.toml:6: method.sample \"halton\" is not one of latin | sobol"},
      // dream's settings: lines 5 and 6 are [method] and its name.
      {"dream with 2 chains", e + p + dream + "chains = 2\n" + sigma,
       "fit.toml:7: method.chains must be at least 3"},
      {"dream burn_in of 1", e + p + dream + "burn_in = 1.0\n" + sigma,
       "fit.toml:7: method.burn_in must be in [0, 1) (it is 1)"},
      {"dream burn_in below 0", e + p + dream + "burn_in = -0.1\n" + sigma,
       "fit.toml:7: method.burn_in must be in [0, 1) (it is -0.10000000000000001)"},
      {"dream too few runs", e + p + dream + "runs = 20\n" + sigma,
       "fit.toml:7: method.runs must be at least 4 times the chains for dream (32): each chain "
       "needs steps to keep"},
      {"dream with a polish", e + p + dream + "polish = \"sbplx\"\n" + sigma,
       "fit.toml:7: method.polish does not apply to dream: its chains sample the posterior"},
      {"sigma of 0", e + p + dream + "[likelihood]\nsigma = 0\n",
       "fit.toml:8: likelihood.sigma must be greater than 0 (it is 0)"},
      {"sampled sigma min not below max",
       e + p + dream + "[likelihood]\nsigma = { min = 0.5, max = 0.1 }\n",
       "fit.toml:8: likelihood.sigma needs 0 < min < max (min 0.5, max 0.10000000000000001)"},
      {"affine sigma without absolute",
       e + p + dream + "[likelihood]\nsigma = { relative = 0.03 }\n",
       "fit.toml:8: likelihood.sigma needs absolute > 0 and relative >= 0"},
      {"experiment sigma negative", e + "sigma = -0.01\n" + p + dream,
       "fit.toml:3: sigma must be greater than 0 (it is -0.01)"},
      {"no sigma", e + p + dream,
       "fit.toml:1: dream needs a sigma for this experiment: set sigma in [likelihood] or in the "
       "[[experiment]]"},
      {"unknown likelihood", e + p + dream + "[likelihood]\nmodel = \"laplace\"\nsigma = 0.02\n",
       "fit.toml:8: likelihood.model \"laplace\" is not one of gaussian"},
      {"prior outside its box",
       e + "[parameters]\nRKERO = { min = 3, max = 9, prior = { normal = [10.0, 1.0] } }\n" +
           dream + sigma,
       "fit.toml:4: RKERO.prior: its mean 10 lies outside the box [3, 9]"},
      {"log prior outside its box",
       e +
           "[parameters]\nE0 = { min = 1e-6, max = 1e-4, scale = \"log\", prior = { normal = "
           "[-3.0, 0.5] } }\n" +
           dream + sigma,
       "fit.toml:4: E0.prior: its mean -3 (in log10 units) lies outside the box [-6, -4] of log10 "
       "E0"},
      {"prior sd 0",
       e + "[parameters]\nRKERO = { min = 3, max = 9, prior = { normal = [5.0, 0.0] } }\n" + dream +
           sigma,
       "fit.toml:4: RKERO.prior: sd must be greater than 0"},
      {"prior under lhs",
       e + "[parameters]\nRKERO = { min = 3, max = 9, prior = { normal = [5.0, 1.0] } }\n",
       "fit.toml:4: unknown key \"prior\" in RKERO"},
      {"likelihood under lhs", e + p + sigma,
       "fit.toml:5: unknown key \"likelihood\" in the study"},
      {"grid too large",
       e + p +
           "TEROA = { min = 0.1, max = 2 }\nTEROB = { min = 1, max = 3 }\n[method]\nname = "
           "\"grid\"\nruns = 1000\n",
       "fit.toml:9: a grid of 1000 levels on 3 parameters is 1000000000 runs, more than 100000000"},
      {"quantity not a column", e + "quantity = \"ssc\"\n" + p,
       "fit.toml:3: quantity \"ssc\" is not a column of the .dat table"},
      {"no experiment", p, "fit.toml: needs at least one [[experiment]]"},
      {"experiment without measurements", "[[experiment]]\ninput = \"mode10.in\"\n" + p,
       "fit.toml:1: FOLDER/mode10.in is a MODE 10 input without measured concentrations: name a "
       "table of them (observed = \"...\")"},
      {"no observation in the window",
       "[[experiment]]\ninput = \"twin.in\"\nwindow = [20000, 30000]\n" + p,
       "fit.toml:1: FOLDER/twin.in: no observation inside the window has a model value to "
       "compare with"},
      {"observations all outside the run",
       "[[experiment]]\ninput = \"mode10.in\"\nobserved = \"late.tsv\"\n" + p,
       "fit.toml:1: FOLDER/mode10.in: no observation within the run has a model value to compare "
       "with"},
      {"bad observation line",
       "[[experiment]]\ninput = \"mode10.in\"\nobserved = \"bad.tsv\"\n" + p,
       "fit.toml:3: FOLDER/bad.tsv:3: \"120\tabc\" mixes names and numbers"},
      // The program's command-line hint is not lumora-fit's.
      {"input file missing", "[[experiment]]\ninput = \"missing.in\"\n" + p,
       "fit.toml:1: FOLDER/missing.in: Error during opening of the file FOLDER/missing.in"},
      {"input file the program rejects", "[[experiment]]\ninput = \"nbed.in\"\n" + p,
       "fit.toml:1: FOLDER/nbed.in: NBED must not be larger than 20."},
      {"parameter file too short", e + "params = \"short.cst\"\n" + p,
       "fit.toml:1: FOLDER/short.cst: Error during opening/writing file FOLDER/short.cst"},
      // Studies that would run but make no sense.
      {"infinite weight", e + "weight = inf\n" + p,
       "fit.toml:3: weight must be a finite number greater than 0"},
      {"observations all of weight 0",
       "[[experiment]]\ninput = \"mode10.in\"\nobserved = \"unweighed.tsv\"\n" + p,
       "fit.toml:1: FOLDER/unweighed.tsv: every observation compared with the model has a weight "
       "of 0"},
      {"a range wider than the largest number",
       e + "[parameters]\nRKERO = { min = -1e308, max = 1e308 }\n",
       "fit.toml:4: RKERO: the span from min (-1e+308) to max (1e+308) is larger than the largest "
       "number"},
      {"an infinite value", e + p + "TEROA = -inf\n",
       "fit.toml:5: TEROA = -inf is not a finite number"},
      {"an infinite range end", e + "[parameters]\nE0 = { min = 0, max = inf }\n",
       "fit.toml:4: E0 = inf is not a finite number"},
      {"empty out", "out = \"\"\n" + e + p,
       "fit.toml:1: out must name the base of the result files (or be left out)"},
      {"out the study's folder", "out = \".\"\n" + e + p,
       "fit.toml:1: out = \".\" names a folder: end it with the base name of the result files "
       "(out = \"./flume\")"},
      {"out a folder", "out = \"runs/\"\n" + e + p,
       "fit.toml:1: out = \"runs/\" names a folder: end it with the base name of the result files "
       "(out = \"runs/flume\")"},
      {"out with a NUL", "out = \"a\\u0000b\"\n" + e + p,
       "fit.toml:1: out holds a NUL character: it cannot name a file"},
      {"empty params", e + "params = \"\"\n" + p,
       "fit.toml:3: params must name a parameter file (or be left out)"},
      {"empty observed", e + "observed = \"\"\n" + p,
       "fit.toml:3: observed must name a table of observations (or be left out)"},
      {"empty input", "[[experiment]]\ninput = \"\"\n" + p,
       "fit.toml:2: input must name an input file"},
      {"input a folder", "[[experiment]]\ninput = \"runs/\"\n" + p,
       "fit.toml:2: input = \"runs/\" names a folder: it must name an input file"},
      {"params the study's folder", e + "params = \".\"\n" + p,
       "fit.toml:3: params = \".\" names a folder: it must name a parameter file (or be left out)"},
      {"line too long", e + "# " + std::string(kMaxLineLength, '-') + "\n" + p,
       "Line 3 of FOLDER/fit.toml is longer than 1048576 characters."},
  };
}

// The names directly inside the folder, without going into subfolders. A set, because
// directory_iterator gives entries in no fixed order and the listings are compared for equality.
// It shows files added or removed, not changed contents.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// The cases share one folder: the input files are written once, then each case replaces fit.toml,
// runs the command and checks its status, both streams and the folder's listing. A case that left
// a file behind would therefore fail its own check and the later ones too.
TEST(BadInput, OneMessageStatusOneAndNothingWritten) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  // Carries its measured concentrations with it, so the good experiment needs no "observed" table.
  write_text(folder / "twin.in", twin_input(measured_concentrations(0, 1)));
  // An input without measurements. Cases use it to get the message asking for a table, to name a
  // faulty table, or to ask for a summary of the output with a method that does not take one.
  write_text(folder / "mode10.in",
             "Stress only\n10 0.3 30. 15. 0 0 0 0 0.01 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 "
             "1 0.0 0.1 300.\n60 0.2\n60 0.3\n");
  std::string bed;  // 20 values of each of the three groups
  for (int i = 0; i < 60; ++i) bed += " 0.1";
  // The first data line ends in 21 before the bed values, one more than the 20 that the expected
  // message allows for NBED.
  write_text(folder / "nbed.in",
             "Too many bed rows\n12 0.3 30. 15. 0 0 0 0 0.01 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 21" +
                 bed + "\n60 0.2 0.1\n");
  // Its only observation, at time 50000, lies outside the run of mode10.in, so nothing is left to
  // compare.
  write_text(folder / "late.tsv", "time\tvalue\n50000\t0.1\n");
  write_text(folder / "bad.tsv", "time\tvalue\n60\t0.1\n120\tabc\n");
  write_text(folder / "short.cst", "1 2 3\n");
  // No heading here: the third column is the weight, 0 in both rows. The observations do match the
  // run, and the refusal comes from the weights alone.
  write_text(folder / "unweighed.tsv", "60\t0.1\t0\n120\t0.2\t0\n");
  // Taken once the inputs are in place and before the first fit.toml, which is why that name is
  // taken out of the sets compared below.
  const std::set<std::string> before = listing(folder);
  for (const BadCase& c : bad_cases()) {
    write_text(folder / "fit.toml", c.study);
    std::ostringstream out, err;
    const int status = fit_command({(folder / "fit.toml").string(), "--quiet"}, out, err, false);
    EXPECT_EQ(status, 1) << c.name;
    std::string message = err.str();
    // Paths are shown as given: the folder, then the study's own file names.
    for (std::size_t at; (at = message.find(folder.string())) != std::string::npos;) {
      // Each turn removes one occurrence of the path, and the text put in does not contain it, so
      // the loop ends. One message can hold several: for the missing input the path stands before
      // fit.toml and twice before missing.in.
      message.replace(at, folder.string().size(), "FOLDER");
    }
    const std::string study_prefix = "FOLDER/";
    if (message.starts_with(study_prefix + "fit.toml")) message.erase(0, study_prefix.size());
    // Equality with a single closing newline is what proves there is one message: a second line or
    // a warning would fail here.
    EXPECT_EQ(message, c.message + "\n") << c.name;
    EXPECT_EQ(out.str(), "") << c.name;
    std::set<std::string> after = listing(folder);
    after.erase("fit.toml");
    std::set<std::string> expected = before;
    expected.erase("fit.toml");
    // No store, table or page may appear, even when the fault is found late, such as observations
    // that turn out to match nothing in the run.
    EXPECT_EQ(after, expected) << c.name;
  }
  fs::remove_all(folder);
}

// A result file that is one of the study's inputs, under its own name or
// another (a link), is refused before anything is written: the natural
// refinement from the last best must not replace the last best.
TEST(BadInput, ResultsThatWouldReplaceAnInputAreRefused) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  write_text(folder / "twin.in", twin_input(measured_concentrations(0, 1)));
  // These three files bear names that results get with out = "flume". Their "kept" lines mark the
  // contents, so that a replaced file can be told from the earlier one.
  write_text(folder / "flume.best.cst", "kept best\n");
  write_text(folder / "flume.runs.tsv", "60\t0.1\nkept runs\n");
  write_text(folder / "flume.estimates.tsv", "60\t0.1\nkept estimates\n");
  // The target is relative, and a symbolic link resolves it from its own folder, so measured.tsv
  // leads to the flume.runs.tsv beside it.
  fs::create_symlink("flume.runs.tsv", folder / "measured.tsv");
  // A hard link is a second name for the same file, with no target to follow. Comparing resolved
  // paths would not find it; the identity of the file itself has to be compared.
  fs::create_hard_link(folder / "flume.best.cst", folder / "linked.cst");
  // Needed for the case "sub/../flume.best.cst": the system resolves ".." only through a folder
  // that exists.
  fs::create_directory(folder / "sub");
  const struct {
    const char* key_line;
    const char* message;  // after "FOLDER/fit.toml:2: "
  } cases[] = {
      {"params = \"flume.best.cst\"",
       "params = FOLDER/flume.best.cst would be overwritten by the result FOLDER/flume.best.cst"},
      {"observed = \"flume.runs.tsv\"",
       "observed = FOLDER/flume.runs.tsv would be overwritten by the result FOLDER/flume.runs.tsv"},
      {"observed = \"measured.tsv\"",
       "observed = FOLDER/measured.tsv would be overwritten by the result FOLDER/flume.runs.tsv"},
      {"observed = \"flume.estimates.tsv\"",
       "observed = FOLDER/flume.estimates.tsv would be overwritten by the result "
       "FOLDER/flume.estimates.tsv"},
      {"params = \"linked.cst\"",
       "params = FOLDER/linked.cst would be overwritten by the result FOLDER/flume.best.cst"},
      {"params = \"sub/../flume.best.cst\"",
       "params = FOLDER/sub/../flume.best.cst would be overwritten by the result "
       "FOLDER/flume.best.cst"},
  };
  for (const auto& c : cases) {
    write_text(folder / "fit.toml",
               std::string("out = \"flume\"\n[[experiment]]\ninput = \"twin.in\"\n") + c.key_line +
                   "\n" + kGoodParameters);
    // Listed after fit.toml is written, so the two listings can be compared as they are.
    const auto before = listing(folder);
    std::ostringstream out, err;
    EXPECT_EQ(fit_command({(folder / "fit.toml").string(), "--quiet"}, out, err, false), 1);
    std::string message = err.str();
    for (std::size_t at; (at = message.find(folder.string())) != std::string::npos;) {
      message.replace(at, folder.string().size(), "FOLDER");
    }
    // The message names the input as the study gives it and the result by its own name. For the
    // link these differ: measured.tsv against flume.runs.tsv.
    EXPECT_EQ(message, std::string("FOLDER/fit.toml:2: ") + c.message +
                           ": name another out, or copy the file first\n");
    EXPECT_EQ(listing(folder), before) << c.key_line;
    // A replaced file keeps its name, so the listing alone would not show the loss; the contents
    // are read back as well.
    EXPECT_EQ(read_text(folder / "flume.best.cst"), "kept best\n");
    EXPECT_EQ(read_text(folder / "flume.runs.tsv"), "60\t0.1\nkept runs\n");
  }
  fs::remove_all(folder);
}

// The study file must be a regular file: a pipe would make the read wait for
// ever, a folder cannot be read.
TEST(BadInput, AStudyThatIsNotARegularFileIsRefused) {
  const testing_files::TempFolder folder_scratch;
  const fs::path folder = folder_scratch.path();
  // Must succeed: without the pipe, pipe.toml would just be a missing file, which gives the same
  // message, and the test would pass without having tried a pipe.
  ASSERT_EQ(::mkfifo((folder / "pipe.toml").c_str(), 0600), 0);
  fs::create_directory(folder / "dir.toml");
  for (const char* name : {"pipe.toml", "dir.toml", "missing.toml"}) {
    std::ostringstream out, err;
    EXPECT_EQ(fit_command({(folder / name).string()}, out, err, false), 1);
    // The pipe, the folder and the missing file share one message, with the path as it was given
    // and no line number.
    EXPECT_EQ(err.str(), "Error during opening of the file " + (folder / name).string() + "\n");
  }
  fs::remove_all(folder);
}

// The a.toml of the option cases need not exist: the complaint expected is about the option, so
// the arguments are checked before the study is opened.
TEST(BadInput, CommandLine) {
  struct {
    std::vector<std::string> args;
    std::string start;
  } cases[] = {
      {{}, "lumora-fit: name a study file"},
      {{"a.toml", "--threads", "0"}, "lumora-fit: --threads: Value 0 not in range"},
      {{"a.toml", "--colour"}, "lumora-fit: The following argument was not expected: --colour"},
      {{"/nonexistent/a.toml"}, "Error during opening of the file /nonexistent/a.toml"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(fit_command(c.args, out, err, false), 1);
    // Only the start is compared, which leaves the rest of the message free to change.
    EXPECT_TRUE(err.str().starts_with(c.start)) << err.str();
  }
}

TEST(Command, ListsTheParametersAndItsVersion) {
  std::ostringstream out, err;
  ASSERT_EQ(fit_command({"--list-parameters"}, out, err, false), 0);
  std::istringstream lines(out.str());
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // The heading and 29 parameters. An assertion that stops the test, because the rows up to index
  // 29 are read below.
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0], "key\tdefault\tunit\tfit\tdomain\tmeaning");
  // With the heading at index 0, index 5 is the fifth parameter. The test ends at the tab before
  // the last column, so the wording of the meaning is not fixed here, but the order of the
  // parameters is.
  EXPECT_TRUE(rows[5].starts_with("E0\t1.95e-05\tkg/m2/s\tyes\tat least 0\t")) << rows[5];
  EXPECT_TRUE(rows[13].starts_with("PRS\t0\t-\tyes\tbetween 0 and 1\t")) << rows[13];
  // "fixed only" marks a key that takes a value but no range; the limits 0 and 21 are the ones in
  // the refusal of WSCLAY = 30 above.
  EXPECT_TRUE(rows[28].starts_with("WSCLAY\t5\tclass\tfixed only\ta class index from 0 to 21\t"))
      << rows[28];
  EXPECT_TRUE(rows[29].starts_with("DOCOMPACT\t0\tswitch\tfixed only\tany integer\t")) << rows[29];
  // A stream of its own, since out still holds the table and the version is compared whole.
  std::ostringstream version;
  ASSERT_EQ(fit_command({"--version"}, version, err, false), 0);
  // The number is spelled out, so a new version of the program needs this line changed too.
  EXPECT_EQ(version.str(), "lumora-fit 1.04\n");
  std::ostringstream help;
  ASSERT_EQ(fit_command({"--help"}, help, err, false), 0);
  EXPECT_NE(help.str().find("--list-parameters"), std::string::npos);
}

}  // namespace
}  // namespace lumora::fit
