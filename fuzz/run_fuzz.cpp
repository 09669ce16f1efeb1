// A whole run in-process on an arbitrary input file, in any mode, with the
// default parameters or with an arbitrary parameter file.
//
// Input: the input file's bytes; when they hold the marker line kMarker, the
// bytes after it are a parameter file, named as the third file of the run.
// The run happens in a scratch folder of its own (made once, under the
// system's temporary folder) as "lumora in.dat out [par.cst]".
//
// Checked besides the sanitizers: the run ends normally (status 0) or by a
// stop with status 1; it leaves the input and parameter files unchanged and
// no file but its own output files; no output file holds a NaN or an
// infinity (parameters outside their domains are refused, a boundary layer
// that does not converge rejects its line with code 25, and a sub-step
// without finite results stops the run before its line); every output file
// ends on a whole line. Runs whose data lines would take more than
// kMaxSubsteps sub-steps are passed over: a long run is no fault, only slow.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cohesive/params.h"
#include "lumora/lumora.h"
#include "lumora/run.h"
#include "require.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarker = "\n@@parameters@@\n";
// Sub-steps a fuzzed run may take (each writes a line of 92 values).
constexpr std::int64_t kMaxSubsteps = 3000;

// The scratch folder of this process, removed with its files at exit.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "lumora-fuzz-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& scratch() {
  static const Scratch folder;
  return folder.path();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool is_separator(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\n' || c == '\r';
}

// The integer a word gives as a free-form integer item (sign, digits, an
// exponent of a sign and digits), capped at 10^12; -1 when it is none.
std::int64_t integer_value(std::string_view word) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  std::int64_t value = 0;
  const std::size_t digits = i;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (word[i] - '0'), 1'000'000'000'000);
  }
  if (i == digits) return -1;
  if (i == word.size()) return word[0] == '-' ? -1 : value;
  if (word[i] != '+' && word[i] != '-') return -1;
  const bool down = word[i] == '-';
  std::int64_t exponent = 0;
  const std::size_t exponent_digits = ++i;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    exponent = std::min<std::int64_t>(exponent * 10 + (word[i] - '0'), 100);
  }
  if (i == exponent_digits || i != word.size() || word[0] == '-') return -1;
  for (std::int64_t k = 0; k < exponent; ++k) {
    value = down ? value / 10 : std::min<std::int64_t>(value * 10, 1'000'000'000'000);
  }
  return value;
}

// More sub-steps than the input can lead to, whatever its mode: one per line
// (an error line, or a line of up to a minute), plus dt / 60 for every word
// that reads as an integer dt ("n*v" counted n times). In MODE 11 every data
// line is one sub-step, so the lines alone bound it.
std::int64_t substep_bound(std::string_view text, bool one_per_line) {
  std::int64_t bound = 1;
  for (const char c : text) bound += c == '\n';
  if (one_per_line) return bound;
  std::size_t at = 0;
  while (at < text.size() && bound <= kMaxSubsteps) {
    while (at < text.size() && is_separator(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    std::string_view word = text.substr(at, end - at);
    at = end;
    std::int64_t count = 1;
    const std::size_t star = word.find('*');
    if (star != std::string_view::npos) {
      count = integer_value(word.substr(0, star));
      word.remove_prefix(star + 1);
      if (count <= 0) continue;
    }
    const std::int64_t dt = integer_value(word);
    if (dt > 60) bound += std::min<std::int64_t>(count, kMaxSubsteps) * (dt / 60);
  }
  return bound;
}

// The mode of the input's first data line; 0 when the run would stop before.
std::int32_t first_mode(const std::string& input) {
  try {
    return lumora::CaseReader(std::make_unique<std::istringstream>(input)).first().mode;
  } catch (const lumora::Error&) {
    return 0;
  }
}

// An output file holds a NaN or an infinity: free-form "NAN." and "INF." in
// the data lines (the .dat file repeats the .tab lines after its comment
// line), "NaN" and "Infinity" in a parameter log line of the .txt file.
bool has_nonfinite(const std::string& name, const std::string& text) {
  if (name == "out.txt") {
    return text.find("NaN") != std::string::npos || text.find("Inf") != std::string::npos;
  }
  if (name == "out.dat") return false;
  return text.find("NAN") != std::string::npos || text.find("INF") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t marker = bytes.find(kMarker);
  const std::string input(bytes.substr(0, marker));
  const bool has_parameters = marker != std::string_view::npos;
  const std::string parameters(has_parameters ? bytes.substr(marker + kMarker.size()) : "");

  if (substep_bound(input, first_mode(input) == 11) > kMaxSubsteps) return 0;

  const fs::path folder = scratch();
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  const fs::path infile = folder / "in.dat";
  const fs::path constfile = folder / "par.cst";
  write_file(infile, input);
  std::vector<std::string> args = {infile.string(), (folder / "out").string()};
  if (has_parameters) {
    write_file(constfile, parameters);
    args.push_back(constfile.string());
  }

  std::ostringstream console;
  std::istringstream console_in;
  int status = 0;
  {
    lumora::Run run(console, console_in);
    status = run.execute(args);
  }
  require(status == 0 || status == 1);

  require(read_file(infile) == input);
  if (has_parameters) require(read_file(constfile) == parameters);
  const std::set<std::string> allowed = {"in.dat",  "par.cst", "out.tab", "out.dat",
                                         "out.txt", "out.da1", "out.da2"};
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    require(allowed.count(name) == 1);
    if (!name.starts_with("out.")) continue;
    const std::string text = read_file(entry.path());
    require(!has_nonfinite(name, text));
    require(text.empty() || text.back() == '\n');
  }
  return 0;
}
