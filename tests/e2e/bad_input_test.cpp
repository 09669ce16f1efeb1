// Broken input, end to end: truncated and binary files, numbers too large for
// their kind, words where numbers belong, very long lines and very many
// comment lines, output files that cannot be written. Each run must end, with
// its message and exit status; the files it was given must be left as they
// were, and it must create no file but its own output files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e.h"

namespace lumora::e2e {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

struct BadInput {
  std::string name;
  Files files;                               // written into the run folder first
  std::vector<std::string> folders;          // made in the run folder first
  std::vector<std::string> fifos;            // named pipes made in the run folder first
  std::map<std::string, std::string> links;  // symbolic links: name -> target
  std::vector<std::string> args;
  std::string console;  // the whole console text
  int status = 1;
  std::set<std::string> created;  // the files the run must create
  // Further checks of the files the run leaves (by name, with content).
  std::function<void(const Files&)> check;

  BadInput& with_folder(std::string folder) {
    folders.push_back(std::move(folder));
    return *this;
  }
  BadInput& with_link(std::string link, std::string target) {
    links[std::move(link)] = std::move(target);
    return *this;
  }
  BadInput& expect(std::string text) {
    console = std::move(text);
    return *this;
  }
  // A run that ends normally and creates the files of a stress-mode run.
  BadInput& runs(std::function<void(const Files&)> checks) {
    status = 0;
    created = {"out.tab", "out.dat", "out.txt"};
    check = std::move(checks);
    return *this;
  }
  // A run that ends normally and tells of input lines passed over or joined:
  // the .txt file holds `txt` (unless empty: any notes), the console says so.
  BadInput& noted(std::string txt = "") {
    console = " Some input lines were passed over or joined: see out.txt.\n";
    check = [checks = std::move(check), txt = std::move(txt)](const Files& files) {
      if (checks) checks(files);
      if (!txt.empty()) {
        EXPECT_EQ(files.at("out.txt"), txt);
      }
    };
    return *this;
  }
};

// Test names and failures show a case by its name.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// A run of the input file in.dat, with the base name "out", that ends with
// console text `console` and exit status 1 (unless changed) without output.
BadInput bad_input(std::string name, std::string input, std::string console = "") {
  BadInput c;
  c.name = std::move(name);
  c.files = {{"in.dat", std::move(input)}};
  c.args = {"in.dat", "out"};
  c.console = std::move(console);
  return c;
}

// The first data line of a MODE 10 run: depth 2.5 m, three classes of mud
// in suspension, a bed of three rows.
std::string first_data_line(const std::string& mode = "10", const std::string& depth = "2.5",
                            const std::string& temp = "12.", const std::string& conc1 = "0.") {
  std::string line = mode + " " + depth + " 30. " + temp + " " + conc1;
  for (int i = 2; i <= 21; ++i) line += i >= 5 && i <= 7 ? " 0.02" : " 0.";
  return line + " 3 0. 0.01 0.1 0.1 0.2 0.4 200. 300. 400.\n";
}

std::string mode10_input(const std::string& data_lines) {
  return "Bad input\n" + first_data_line() + data_lines;
}

// Bytes of no use to the reader, with line ends now and then: control
// characters, NUL, bytes above 127 and letters, never a digit or sign.
std::string garbage(std::size_t size, bool with_digits) {
  std::string bytes;
  std::uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1664525u + 1013904223u;
    const auto c = static_cast<char>(state >> 24);
    if (!with_digits && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) continue;
    bytes += c;
  }
  return bytes;
}

// The first two columns (time and first code) of every line of a .tab file.
std::vector<std::string> times_and_codes(const std::string& tab) {
  std::vector<std::string> result;
  for (const std::string& line : lines_of(tab)) {
    const std::size_t second_tab = line.find('\t', line.find('\t') + 1);
    result.push_back(line.substr(0, second_tab));
  }
  return result;
}

const char* const kNoFirstLine = " The input file has no complete first data line.\n";

std::vector<BadInput> cases() {
  std::vector<BadInput> all;
  const std::string two_lines = "60 0.1\n120 0.2\n";
  // A normal run of two lines: the initial line, one minute, two minutes.
  const auto three_lines = [](const Files& files) {
    EXPECT_EQ(times_and_codes(files.at("out.tab")),
              (std::vector<std::string>{"0\t0", "60\t0", "120\t0", "180\t0"}));
  };
  const auto lines_are = [](std::vector<std::string> expected) {
    return [expected](const Files& files) {
      EXPECT_EQ(times_and_codes(files.at("out.tab")), expected);
    };
  };

  // Truncated files: before the first data line is complete there is no run;
  // a data line cut after its duration is no data line.
  const std::string whole = mode10_input(two_lines);
  all.push_back(bad_input("truncated_in_the_comment_line", "Bad inp", kNoFirstLine));
  all.push_back(bad_input("truncated_in_the_first_data_line",
                          whole.substr(0, whole.find(" 0.2 0.4")), kNoFirstLine));
  all.push_back(
      bad_input("truncated_in_a_data_line", whole.substr(0, whole.size() - 2))  // "120 0."
          .runs(three_lines));
  all.push_back(
      bad_input("truncated_after_the_duration", whole.substr(0, whole.size() - 5))  // "120"
          .runs(lines_are({"0\t0", "60\t0"}))
          .noted("Input line 4 was not read: the input file ended before its data line was "
                 "complete.\n"));

  // Binary garbage: as the whole file, and between data lines (passed over).
  all.push_back(bad_input("binary_garbage", garbage(20000, true), kNoFirstLine));
  all.push_back(bad_input("binary_garbage_between_data_lines",
                          mode10_input("60 0.1\n" + garbage(20000, false) + "\n120 0.2\n"))
                    .runs(three_lines)
                    .noted());  // a comma of the garbage is an empty value

  // Huge numbers: a stress of 1e308 is a stress; -1e308 fails its check;
  // "1d99999" is a real too large for 64 bits (infinity) or, as an integer, no
  // integer at all.
  all.push_back(
      bad_input("stress_of_1e308", mode10_input("60 1e308\n")).runs(lines_are({"0\t0", "60\t0"})));
  all.push_back(bad_input("stress_of_minus_1e308", mode10_input("60 -1e308\n60 0.1\n"))
                    .runs([](const Files& files) {
                      EXPECT_EQ(times_and_codes(files.at("out.tab")),
                                (std::vector<std::string>{"0.\t21", "0.\t21", "60\t0"}));
                      EXPECT_EQ(files.at("out.txt"), "Input line 3: error/warning codes 21\n");
                    }));
  {
    // It passes the check (it is not negative), but its sub-step has no finite
    // result: the run stops before that line, with the lines before it.
    BadInput c = bad_input("stress_of_1d99999", mode10_input("60 1d99999\n"));
    c.runs([](const Files& files) {
      EXPECT_EQ(times_and_codes(files.at("out.tab")), (std::vector<std::string>{"0\t0"}));
      EXPECT_EQ(lines_of(files.at("out.dat")).size(), 3u);
    });
    c.status = 1;
    c.console = " The run stopped at time 0 s (input line 3): a result is not a finite number.\n";
    all.push_back(c);
  }
  all.push_back(bad_input("duration_of_1d99999", mode10_input("1d99999 0.5\n" + two_lines))
                    .runs(three_lines)
                    .noted("Input line 3 was passed over: a data line could not be read from "
                           "it.\n"));
  all.push_back(
      bad_input("concentration_of_1d99999",
                "Bad input\n" + first_data_line("10", "2.5", "12.", "1d99999") + two_lines,
                " The total of CONC is too large.\n"));
  all.push_back(bad_input("depth_of_minus_1e308",
                          "Bad input\n" + first_data_line("10", "-1e308") + two_lines,
                          " D must be greather than 0.\n"));

  // NaN and Infinity spelled out are no numbers: a line holding one is passed
  // over like a comment line.
  all.push_back(bad_input("nan_and_infinity_in_data_lines",
                          mode10_input("60 NaN\n60 Infinity\nnan 0.1\n-Inf 0.1\n" + two_lines))
                    .runs(three_lines)
                    .noted("Input line 3 was passed over: a data line could not be read from "
                           "it.\nInput line 4 was passed over: a data line could not be read "
                           "from it.\n"));  // lines that begin with a word are comments
  all.push_back(bad_input("infinity_in_the_first_data_line",
                          "Bad input\n" + first_data_line("10", "2.5", "Infinity") + two_lines,
                          kNoFirstLine));
  all.push_back(bad_input("nan_as_the_mode", "Bad input\n" + first_data_line("NaN") + two_lines,
                          kNoFirstLine));

  // Integers beyond 32 bits are no integers; the largest one is one.
  all.push_back(bad_input("duration_beyond_32_bits",
                          mode10_input("2147483648 0.1\n-2147483649 0.1\n" + two_lines))
                    .runs(three_lines)
                    .noted("Input line 3 was passed over: a data line could not be read from "
                           "it.\nInput line 4 was passed over: a data line could not be read "
                           "from it.\n"));
  all.push_back(bad_input("largest_duration", mode10_input("2147483647 0.1\n"))
                    .runs(lines_are({"0.\t20", "0.\t20"})));  // not a whole number of minutes
  all.push_back(bad_input("mode_beyond_32_bits",
                          "Bad input\n" + first_data_line("4294967306") + two_lines, kNoFirstLine));
  {
    // Only 20 rows are read of each column, then the count is rejected.
    std::string first = first_data_line();
    std::string rows = "2147483647";
    for (int i = 0; i < 60; ++i) rows += " 0.1";
    first.replace(first.find(" 3 0."), std::string::npos, " " + rows + "\n");
    all.push_back(bad_input("largest_number_of_bed_rows", "Bad input\n" + first + two_lines,
                            " NBED must not be larger than  20.\n"));
  }
  // Fault pinned: MODE 11 lines of 68 years each ran the time past its 32-bit
  // count; the line that would do so is an error line for its DT.
  all.push_back(bad_input("time_beyond_32_bits", "Bad input\n" + first_data_line("11") +
                                                     "2147483640 0.1\n2147483640 0.1\n7 0.1\n")
                    .runs(lines_are({"0\t0", "2147483640\t0", "0.\t20", "2147483647\t0"})));

  // A line of 100,000 characters: as the comment line (its first 80 are the
  // title), as a data line with a long tail, and as a number of 100,000 digits.
  all.push_back(bad_input("comment_line_of_100000_characters",
                          std::string(100000, 'c') + "\n" + first_data_line() + two_lines)
                    .runs([=](const Files& files) {
                      three_lines(files);
                      EXPECT_EQ(lines_of(files.at("out.dat"))[0], std::string(80, 'c'));
                    }));
  all.push_back(bad_input("data_line_of_100000_characters",
                          mode10_input("60 0.1" + std::string(100000, ' ') + "tail\n" +
                                       std::string(100000, '9') + " 0.1\n120 0.2\n"))
                    .runs(three_lines)
                    .noted("Input line 4 was passed over: a data line could not be read from "
                           "it.\n"));

  // Lines of more than 1,048,576 characters (the line end not counted) stop
  // the run as soon as they are seen: before any output file when they come
  // before the data lines, with the lines so far when they are among them.
  // A line of exactly that many is read.
  const std::size_t longest = std::size_t{1} << 20;
  all.push_back(bad_input("comment_line_too_long",
                          std::string(longest + 1, 'c') + "\n" + first_data_line() + two_lines,
                          " Line 1 of in.dat is longer than 1048576 characters.\n"));
  all.push_back(
      bad_input("first_data_line_too_long",
                "Title\nMODE\n" + std::string(longest, ' ') + "x\n" + first_data_line() + two_lines,
                " Line 3 of in.dat is longer than 1048576 characters.\n"));
  all.push_back(bad_input("input_of_one_endless_line", std::string(8 * longest, '7'),
                          " Line 1 of in.dat is longer than 1048576 characters.\n"));
  {
    BadInput c = bad_input("data_line_too_long",
                           mode10_input("60 0.1\n" + std::string(longest, '9') + "\r\n" +
                                        "120 0.2\n" + std::string(longest, 'x') + "x\n60 0.3\n"),
                           " Line 6 of in.dat is longer than 1048576 characters.\n");
    c.runs(three_lines);
    c.status = 1;
    all.push_back(c);
  }

  // 100,000 comment lines before the first data line, between the data lines
  // and after them.
  std::string comments;
  for (int i = 0; i < 100000; ++i) comments += "comment line " + std::to_string(i) + "\n";
  all.push_back(bad_input("100000_comment_lines", "Bad input\n" + comments + first_data_line() +
                                                      comments + "60 0.1\n" + comments +
                                                      "120 0.2\n" + comments)
                    .runs(three_lines));

  // Parameter files that end before their 29 values: missing, 28 values,
  // binary garbage, an integer beyond 32 bits (its line cannot be read). It is
  // read before any output file is made.
  const std::string placeholders_27 = [] {
    std::string text;
    for (int i = 0; i < 27; ++i) text += "-999. ";
    return text;
  }();
  const auto with_parameters = [&](std::string name, std::string parameters) {
    BadInput c =
        bad_input(std::move(name), whole, "\nError during opening/writing file par.cst\n\n");
    if (!parameters.empty()) c.files["par.cst"] = std::move(parameters);
    c.args.push_back("par.cst");
    return c;
  };
  all.push_back(with_parameters("missing_parameter_file", ""));
  all.push_back(with_parameters("parameter_file_with_28_values", placeholders_27 + "-999\n"));
  all.push_back(with_parameters("parameter_file_of_binary_garbage", garbage(5000, true)));
  all.push_back(with_parameters("parameter_beyond_32_bits", placeholders_27 + "2147483648 0\n"));
  {
    // A real of 1d99999 is infinity: no number at all.
    BadInput c = bad_input("parameter_of_1d99999", whole,
                           " CSULVA = 1d99999 is not a finite number.\n");
    c.files["par.cst"] = "1d99999 " + placeholders_27.substr(6) + "-999 -999\n";
    c.args.push_back("par.cst");
    all.push_back(c);
  }
  // A parameter file that is a pipe or a terminal would make the run wait
  // for ever: only a regular file is read.
  all.push_back(
      with_parameters("parameter_file_is_a_terminal", "").with_link("par.cst", "/dev/tty"));
  all.push_back(
      with_parameters("parameter_file_is_a_device", "").with_link("par.cst", "/dev/zero"));
  BadInput fifo = with_parameters("parameter_file_is_a_pipe", "");
  fifo.fifos.push_back("par.cst");
  all.push_back(fifo);
  all.push_back(with_parameters("parameter_line_too_long", std::string(std::size_t{1} << 20, 'p') +
                                                               "p\n" + placeholders_27 +
                                                               "-999 -999\n")
                    .expect(" Line 1 of par.cst is longer than 1048576 characters.\n"));

  // A hydrodynamic run: a word in a line passes it over, a depth of -1e308
  // fails its checks, and a last line cut short is no line.
  {
    std::string first = first_data_line("7");
    const std::string line = "60 7 2.0 0.3 1. 0. 0.2 5. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n";
    std::string nan_line = line;
    nan_line.replace(nan_line.find(" 0.3 "), 5, " NaN ");
    std::string deep_line = line;
    deep_line.replace(deep_line.find(" 2.0 "), 5, " -1e308 ");
    BadInput c = bad_input("hydrodynamic_lines", "Bad input\n" + first + nan_line + line +
                                                     deep_line + line.substr(0, line.size() - 4));
    c.runs([](const Files& files) {
      EXPECT_EQ(times_and_codes(files.at("out.tab")),
                (std::vector<std::string>{"0\t0", "60\t0", "0.\t1"}));
      EXPECT_EQ(times_and_codes(files.at("out.da1")),
                (std::vector<std::string>{"DT\tERR", "60\t0", "60\t1"}));
      EXPECT_EQ(lines_of(files.at("out.da2")).size(), 3u);
    });
    c.noted(
        "Input line 3 was passed over: a data line could not be read from it.\n"
        "Input line 5: error/warning codes 1 3 5 9\n"
        "Input line 6 was not read: the input file ended before its data line was complete.\n");
    c.created.insert({"out.da1", "out.da2"});
    all.push_back(c);
  }

  // Output files that cannot be written: in a folder that does not exist, as
  // the name of a folder, on a full disk.
  BadInput missing_folder = bad_input("output_base_in_a_missing_folder", whole,
                                      "Error during opening of the file nowhere/out.tab\n");
  missing_folder.args = {"in.dat", "nowhere/out"};
  all.push_back(missing_folder);
  all.push_back(
      bad_input("output_name_is_a_folder", whole, "Error during opening of the file out.tab\n")
          .with_folder("out.tab"));
  BadInput full_disk =
      bad_input("output_file_on_a_full_disk", whole, " Error during writing of the file out.dat\n");
  // The other table file is cut back to the lines the .dat file holds whole:
  // none.
  full_disk.with_link("out.dat", "/dev/full").runs([](const Files& files) {
    EXPECT_EQ(files.at("out.tab"), "");
    EXPECT_EQ(files.at("out.txt"), "");
  });
  full_disk.status = 1;
  full_disk.created = {"out.tab", "out.txt"};
  all.push_back(full_disk);

  // The input file named as its own output, by name and through a link.
  BadInput own_output = bad_input("input_named_as_its_own_output", whole,
                                  " The output file in.dat would overwrite the input file.\n");
  own_output.args = {"in.dat", "in"};
  all.push_back(own_output);
  all.push_back(bad_input("output_linked_to_the_input", whole,
                          " The output file out.txt would overwrite the input file.\n")
                    .with_link("out.txt", "in.dat"));
  return all;
}

class BadInputRun : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputRun, EndsWithItsMessageAndLeavesTheInputAlone) {
  const BadInput& c = GetParam();
  TempFolder run;
  for (const std::string& folder : c.folders) fs::create_directories(run.path() / folder);
  for (const auto& [name, text] : c.files) write_file(run.path() / name, text);
  for (const auto& [name, target] : c.links) fs::create_symlink(target, run.path() / name);
  for (const std::string& name : c.fifos) ASSERT_EQ(::mkfifo((run.path() / name).c_str(), 0600), 0);

  const Outcome outcome = run_program(run.path(), c.args, "");
  ASSERT_FALSE(outcome.timed_out) << "the run did not end";
  EXPECT_EQ(outcome.console, c.console);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, c.status);

  const Files left = files_under(run.path());
  for (const auto& [name, text] : c.files) {
    const auto found = left.find(name);
    ASSERT_NE(found, left.end()) << name << " is gone";
    EXPECT_TRUE(found->second == text) << name << " was changed";
  }
  std::set<std::string> made;
  for (const auto& [name, text] : left) {
    if (!c.files.count(name)) made.insert(name);
  }
  EXPECT_EQ(made, c.created);
  for (const auto& [name, target] : c.links) {
    EXPECT_TRUE(fs::is_symlink(run.path() / name)) << name;
  }
  for (const std::string& folder : c.folders) {
    EXPECT_TRUE(fs::is_directory(run.path() / folder)) << folder;
  }
  if (c.check) c.check(left);
}

INSTANTIATE_TEST_SUITE_P(E2e, BadInputRun, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<BadInput>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace lumora::e2e
