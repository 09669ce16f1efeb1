#include "fit/fit_error.h"

#include <string>

namespace lumora::fit {

std::string trimmed(std::string_view message) {
  std::string text;
  bool blank = false;
  // Line ends and runs of blanks become one blank, so a message fits on one line.
  for (char c : message) {
    if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
      blank = !text.empty();
      continue;
    }
    if (blank) text.push_back(' ');
    blank = false;
    text.push_back(c);
  }
  return text;
}

}  // namespace lumora::fit
