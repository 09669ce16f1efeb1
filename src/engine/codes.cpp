/*
 * Collects the codes of one data line in a fixed list and turns a code into a fixed-width text.
 * The list carries no count: a zero marks a free slot, so codes fill it from the front and the
 * first zero ends it. The texts come from one constant table that is searched by code.
 */
#include "engine/codes.h"

#include <string_view>

namespace lumora {

// The code must not be 0, as its slot would still look free and the next call would overwrite it.
// A repeated code takes a second slot.
bool add_code(ErrList& err, std::int32_t code) {
  for (std::int32_t& slot : err) {
    if (slot == 0) {
      slot = code;
      return true;
    }
  }
  return false;
}

namespace {

struct CodeText {
  std::int32_t code;
  std::string_view first;
  std::string_view second;  // from position 76; empty for one-part texts
};

// The search stops at the first match, so a code may appear once only.
constexpr CodeText kTexts[] = {
    {1, "Incorrect input argument D", ""},
    {2, "Incorrect input argument UZ", ""},
    {3, "Incorrect input argument Z", ""},
    {4, "Incorrect input argument CDIR", ""},
    {5, "Incorrect input argument HT", ""},
    {6, "Incorrect input argument PER", ""},
    {7, "Incorrect input argument WDIR", ""},
    {8, "Incorrect input argument GD", ""},
    {9, "Incorrect input argument RHINP", ""},
    {10, "Incorrect input argument RLINP", ""},
    {11, "Incorrect input argument BETA", ""},
    {12, "Incorrect input argument RHOW", ""},
    {13, "Incorrect input argument RHOS", ""},
    {14, "Incorrect input argument AULVA", ""},
    {15, "Incorrect value for NBED", ""},
    {16, "Incorrect input argument TIMEDR", ""},
    {17, "Incorrect input argument BEDCHA", ""},
    {18, "Incorrect input argument CONC", ""},
    {19, "Incorrect input argument TEMP", ""},
    {20, "Incorrect input argument DT", ""},
    {21, "Incorrect input argument TAUCWS", ""},
    {22, "Incorrect input argument SSCMES", ""},
    {23, "Incorrect input argument OBS2", ""},
    {24, "Incorrect input argument ROT", ""},
    {25, "Wave-current boundary layer did not converge", ""},
    {30, "Incorrect input argument IOPT1", ""},
    {101, "ENGELUND-HANSEN formula not recommended for use with sediments finer than", "0.15 mm"},
    {102, "EINSTEIN-BROWN formula is based on laboratory experiments using sediments",
     "with grain sizes of 0.3 to 28.6 mm"},
    {103, "BAGNOLD formula is based on laboratory tests with grain sizes between 0.18",
     "and 0.45 mm"},
    {104, "YALIN formula is not recommended for use with sediments smaller than 0.2mm,",
     "based on the results of sensitivity analyses"},
    {105, "VAN RIJN formula is based on laboratory experiments using sediments",
     "with grain sizes of 0.2 to 2.0 mm"},
    {107, "The cohesive algorithm is not intended for non-cohesive sediments", ""},
};

}  // namespace

std::string errtext(std::int32_t code) {
  std::string errtxt(kErrTextLength, ' ');
  for (const CodeText& entry : kTexts) {
    if (entry.code != code) continue;
    // Each replace overwrites as many characters as it inserts, so the length stays 140. A first
    // part may fill at most 75 characters, as that of 104 does exactly; for 101 the second part
    // takes indices 75 to 81.
    errtxt.replace(0, entry.first.size(), entry.first);
    errtxt.replace(kErrTextFirstPart, entry.second.size(), entry.second);
    break;
  }
  return errtxt;
}

}  // namespace lumora
