/*
 * Builds the long console texts and the version answer as strings and hands them back; nothing
 * here prints. The usage and licence texts are lists of quoted lines passed through one helper
 * that ends each line, while the version answer is cut out of the kVersion constant. The functions
 * share no state and can be called in any order, and each call builds its string anew.
 */
#include "lumora/texts.h"

#include <string_view>

#include "lumora/cli.h"

namespace lumora {

namespace {

// Appends a line end after every item, the last one included, so callers leave it out of their
// literals. An empty item gives a blank line: {"", "a"} becomes "\na\n". An empty list gives an
// empty string.
std::string joined_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace

// Trailing blanks are part of some lines, hence one quoted string per line.
std::string usage_text() {
  return joined_lines({
      "",
      "Command-line syntax for using the 1D-time version of Varnox (version 1.04)",
      "",
      "LUMORA -?  Show the present help text",
      "LUMORA     By default the input file is \"IN1D.DAT\"",
      "           and output files are \"OUT1D.*\", ",
      "",
      "The files can also be specified as follow:",
      "LUMORA inputfile",
      "LUMORA inputfile outputfile",
      "LUMORA inputfile outputfile paramfile     Modify the default parameters ",
      "                                             according to the file \"paramfile\"",
      "",
      "\"inputfile\" must be with extension, \"outputfile must be without extension.",
      "",
      "LUMORA -L  Show the licence",
      "LUMORA -e  Generate the example files \"IN1D.DAT\" (input data) and ",
      "           \"INDATA.CST\" (modification of default parameters), and write the ",
      "           list of abbreviations used in the output files to the file",
      "           \"OUT1D.LST\"",
      "",
  });
}

// The empty first and last items set the notice off with a blank line above and below.
std::string licence_text() {
  return joined_lines({
      "",
      "LUMORA version 1.04",
      "",
      "MIT License",
      "",
      "Copyright (c) 2026 The Lumora developers",
      "",
      "Permission is hereby granted, free of charge, to any person obtaining a copy",
      "of this software and associated documentation files (the \"Software\"), to deal",
      "in the Software without restriction, including without limitation the rights",
      "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell",
      "copies of the Software, and to permit persons to whom the Software is",
      "furnished to do so, subject to the following conditions:",
      "",
      "The above copyright notice and this permission notice shall be included in all",
      "copies or substantial portions of the Software.",
      "",
      "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR",
      "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,",
      "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE",
      "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER",
      "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,",
      "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE",
      "SOFTWARE.",
      "",
  });
}

std::string version_text() {
  // kVersion is "version 1.04": the number is its last word.
  const std::string_view number = kVersion.substr(kVersion.rfind(' ') + 1);
  // For "version 1.04" the last blank is at index 7, so number starts at index 8 and the result is
  // "lumora 1.04\n". Without a blank, rfind gives npos, npos + 1 wraps to 0 and the whole of
  // kVersion is used. The copy into a std::string is needed because a literal and a string_view do
  // not join with +.
  return "lumora " + std::string(number) + "\n";
}

}  // namespace lumora
