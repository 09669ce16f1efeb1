// The long fixed texts of the console, laid out in texts.cpp as they appear.
#pragma once

#include <string>

namespace lumora {

// The usage text of "-?", "/?", "-c" and "-C": 21 lines, each ending in "\n".
std::string usage_text();

// The licence notice of "-l" and "-L", each line ending in "\n".
std::string licence_text();

// The answer to "--version": "lumora 1.04" and a line end.
std::string version_text();

}  // namespace lumora
