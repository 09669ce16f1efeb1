/*
 * Builds single lines of text, without line ends, from error codes, column tables or the run's
 * comment line; each function returns a new string and keeps no state between calls.
 */
#include "files/output_lines.h"

#include <string_view>

#include "text/lines.h"

namespace lumora {

namespace {

constexpr std::string_view kFlumeNote = " (corrected for diffusion from Gyroflume)";
constexpr std::size_t kDatTitleLength = 80;

}  // namespace

std::string code_line(int input_line, const ErrList& err) {
  std::string text = "Input line " + std::to_string(input_line) + ": error/warning codes";
  for (std::int32_t code : err) {
    // The first zero ends the list: codes 3, 0, 7 give only " 3".
    if (code == 0) break;
    text += ' ';
    text += std::to_string(code);
  }
  return text;
}

namespace {

std::string tabbed_names(std::span<const Column> columns) {
  std::string header;
  for (const Column& column : columns) {
    // Put before a name, not after it, so that no tab trails the last column.
    if (!header.empty()) header += '\t';
    header += column.name;
  }
  return header;
}

}  // namespace

std::string dat_header() {
  std::string header;
  for (const Column& column : table_columns()) header += (header.empty() ? "" : " ") + column.name;
  linetab(header);
  header.resize(static_cast<std::size_t>(lastch(header)));
  return header;
}

std::string da1_header() { return tabbed_names(da1_columns()); }
std::string da2_header() { return tabbed_names(da2_columns()); }

std::string dat_title(const std::string& line1, std::int32_t mode) {
  std::string title = line1;
  if (mode == 14) {
    const std::size_t end = static_cast<std::size_t>(lastch(title));
    for (std::size_t i = 0; i < end; ++i) {
      if (title[i] == '\t') title[i] = ' ';
    }
    title.resize(static_cast<std::size_t>(lastch(title)));
    title += kFlumeNote;
    // Cuts as well as pads: the note has 41 characters, so a title of 50 keeps only the note's
    // first 30.
    title.resize(kDatTitleLength, ' ');
  }
  title.resize(static_cast<std::size_t>(lastch(title)));
  return title;
}

}  // namespace lumora
