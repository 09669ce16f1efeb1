#include "plot/command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "plot/da1_file.h"
#include "plot/dat_file.h"
#include "plot/page.h"
#include "plot/parameter_log.h"
#include "plot/plot_error.h"

namespace lumora {
namespace {

constexpr const char* kUsage =
    "usage: lumora-plot BASE\n"
    "  Draws the run whose results are BASE.dat (and BASE.da1 when it exists)\n"
    "  as one self-contained SVG page, BASE.svg.\n"
    "  A run named like an option is given with its folder: lumora-plot ./--help\n"
    "usage: lumora-plot --help | --version\n";

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

[[noreturn]] void cannot(const char* what, const std::string& name) {
  throw PlotError("cannot " + std::string(what) + " " + name + ": " + std::strerror(errno));
}

void open_for_reading(std::ifstream& in, const std::string& name) {
  // cannot reports errno, so it is cleared first: a value left by an earlier call would give the
  // wrong reason.
  errno = 0;
  in.open(name, std::ios::binary);
  if (!in) cannot("open", name);
}

void note_cut_line(const std::string& name, long long line, std::ostream& err) {
  if (line == 0) return;
  err << "lumora-plot: note: " << name << ":" << line
      << ": the last line is cut (no line end; the run was stopped while writing it) and is "
         "left out\n";
}

int draw(const std::string& given, std::ostream& err) {
  // "lumora-plot run.dat" means the base "run", unless run.dat.dat exists.
  std::string base = given;
  if (ends_with(given, ".dat") && !std::filesystem::exists(given + ".dat")) {
    base = given.substr(0, given.size() - 4);
  }
  const std::string dat_name = base + ".dat";
  const std::string da1_name = base + ".da1";
  const std::string svg_name = base + ".svg";
  const std::string log_name = base + ".txt";

  std::ifstream dat_in;
  open_for_reading(dat_in, dat_name);
  const DatRun dat = read_dat(dat_in, dat_name);
  note_cut_line(dat_name, dat.cut_line, err);

  std::optional<Da1Run> da1;
  if (std::filesystem::exists(da1_name)) {
    std::ifstream da1_in;
    open_for_reading(da1_in, da1_name);
    da1 = read_da1(da1_in, da1_name);
    note_cut_line(da1_name, da1->cut_line, err);
    // A run writes one .da1 line per .dat line but the first: a .da1 file
    // that does not match was left by another run under the same name. A
    // killed run (a cut line) leaves its files a few lines apart.
    const long long expected = dat.lines > 0 ? dat.lines - 1 : 0;
    const bool killed = dat.cut_line != 0 || da1->cut_line != 0;
    if (da1->lines != expected && !killed) {
      err << "lumora-plot: warning: " << da1_name << " has " << da1->lines << " lines where "
          << dat_name << " calls for " << expected
          << ": it is not from the same run and is left out\n";
      da1.reset();
    }
  }

  // The parameter log tells a run whose bed consolidates; a run without one
  // (or one that cannot be read) has the default, a bed that never does.
  bool consolidates = false;
  if (std::filesystem::is_regular_file(log_name)) {
    std::ifstream log(log_name, std::ios::binary);
    consolidates = log && log_switches_consolidation_on(log);
  }

  // The page names its sources without the folders they are in.
  const std::string page =
      draw_page(dat, std::filesystem::path(dat_name).filename().string(), da1 ? &*da1 : nullptr,
                std::filesystem::path(da1_name).filename().string(), consolidates);
  errno = 0;
  std::ofstream out(svg_name, std::ios::binary | std::ios::trunc);
  if (!out) cannot("create", svg_name);
  out << page;
  out.close();
  if (!out) cannot("write", svg_name);
  return 0;
}

}  // namespace

int plot_command(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help" || args[0] == "-?")) {
    out << kUsage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    out << "lumora-plot " LUMORA_VERSION "\n";
    return 0;
  }
  // Options count only when they stand alone: --help with a second argument ends here, with the
  // usage text on err and status 1.
  if (args.size() != 1 || args[0].empty()) {
    err << kUsage;
    return 1;
  }
  try {
    return draw(args[0], err);
  } catch (const PlotError& error) {
    err << "lumora-plot: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace lumora
