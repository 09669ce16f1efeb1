// The fixed texts of the example files IN1D.DAT, OUT1D.LST and INDATA.CST,
// one element per line, written as they stand (trailing blanks included).
// Lines given blank-separated here become tab-separated when written.
#pragma once

#include <array>
#include <string_view>

namespace lumora {

// IN1D.DAT, in file order; the first data line and its header are built from
// the numbers they name.
extern const std::array<std::string_view, 11> kIn1dIntro;
extern const std::array<std::string_view, 11> kIn1dModes;
extern const std::array<std::string_view, 26> kIn1dLineFormats;
extern const std::string_view kIn1dHydroHeader;   // blank-separated
extern const std::string_view kIn1dHydroExample;  // blank-separated
extern const std::array<std::string_view, 25> kIn1dAbbreviations;

// OUT1D.LST, in file order; the class velocities and the codes are listed
// from the model's own tables between the titles.
extern const std::array<std::string_view, 25> kOut1dDatAbbreviations;
extern const std::array<std::string_view, 22> kOut1dDa1Abbreviations;
extern const std::array<std::string_view, 31> kOut1dDa2Abbreviations;
extern const std::array<std::string_view, 5> kOut1dSettlingTitle;
extern const std::array<std::string_view, 9> kOut1dCodesTitle;
extern const std::array<std::string_view, 3> kOut1dWarningsTitle;

// INDATA.CST: the two lines before the keys and the placeholders.
extern const std::array<std::string_view, 2> kIndataTitle;

}  // namespace lumora
