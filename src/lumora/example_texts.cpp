/*
 * Holds the fixed wording of the example input files and of the explanatory listing, as constant
 * data with no logic. Each array element is one line of text without a line end, so whoever writes
 * it must add one, and an empty string stands for a blank line. The views point at string
 * literals, which live as long as the program. Array sizes are written out: a surplus line fails
 * to compile, but a removed line with the old size leaves an empty view at the end, which reads as
 * one more blank line.
 */
#include "lumora/example_texts.h"

namespace lumora {

// clang-format off
// Opening lines of IN1D.DAT; the first one is the comment line of the input.
const std::array<std::string_view, 11> kIn1dIntro = {
    "Example input file for LUMORA, the 1D-time model for the",
    "cohesive sediment algorithm of Varnox.",
    "",
    "The input file can have different formats, depending the first ",
    "parameter on the first data line (parameter MODE).",
    "",
    "The first line of the file is not processed, but written at the",
    "top of the .dat output file, it should be a comment. Other ",
    "comment lines (with any text) are also ignored.",
    "",
    "The first data line must be",
};

// After the example first data line: the two kinds of data lines.
const std::array<std::string_view, 11> kIn1dModes = {
    "",
    "If MODE = 10-15, then input file has FORMAT A, and ",
    "subroutine COHESIVE is called directly without passing through",
    "subroutine VARNOX ",
    "If MODE < 10, then input file has FORMAT B, and the program call",
    "subroutine VARNOX, which itself call subroutine COHESIVE.",
    "",
    "Each of the successive data lines specifies the hydrodynamic ",
    "conditions prevailing for defined duration DT. DT (long integer)",
    "is in seconds. DT of each line may be different.",
    "",
};

// The data-line formats of each MODE.
const std::array<std::string_view, 26> kIn1dLineFormats = {
    "Format MODE=10",
    "DT, TAUCWS",
    "      all values after TAUCWS are ignored",
    "",
    "Format MODE=11",
    "      As MODE=10, but the time step of the model and of the ",
    "      output files is always the values DT (and not 60 seconds).",
    "      This is for the calibration of the consolidation ",
    "      algorithm.",
    "",
    "Format MODE=12",
    "DT, TAUCWS, SSCmeasured      SSCmeasured is added at the end of the output line",
    "",
    "Format MODE=14DT, TAUCWS,SSCmeasured,OBS2,ROT",
    "      as MODE=12,      and suspended sediment diffusing out of the Gyroflume",
    "      is computed",
    "      both SSCmeasured and SSC predicted are modified",
    "",
    "Format MODE=7",
    "In this format, values 2-4 of the first data line (water depth,",
    "salinity, temperature) are ignored.",
    "The following lines are similar than for the varx batch mode.",
    "However, the first column is the durations (seconds), and ",
    "arguments iopt1, timedr and gd are ignored.",
    "",
    "",
};

// The header of a hydrodynamic data line and an example of one; the double
// blank before PER makes one tab like the others.
const std::string_view kIn1dHydroHeader =
    "DT iopt1 D UZ Z CDIR HT  PER WDIR gd RHINP RLINP BETA RHOS SALIN TEMP timedr AULVA";
// The values carry no names, so position alone ties them to the header above: both have 18
// entries, and a change to one needs the same change in the other. Read in step, DT is 120, D is
// 2.2, UZ is 0.8, Z is 0.5, CDIR is 30.5, HT is 0.3, PER is 3.5 and WDIR is 185. The entries
// described as not used (iopt1, gd, RHOS, timedr) still need their zeros, or every later value
// would move one place to the left. DT also keeps the rule stated for it: above 60, it is a
// multiple of 60.
const std::string_view kIn1dHydroExample =
    "120 0 2.2 0.8 0.5 30.5 0.3 3.5 185. 0 0.0 0.0 0.0 0. 35. 15. 0 0.";

// After the example hydrodynamic line: the names of its values.
const std::array<std::string_view, 25> kIn1dAbbreviations = {
    "",
    "Meaning of the abbreviations",
    "DT       duration of specific hydrodynamic conditions (s., integer value, if DT>60, must by multiple of 60)",
    "IOPT1    not used",
    "D        water depth (m)",
    "UZ       current speed (m/s)",
    "Z        height of current measurement (m)",
    "CDIR     current direction (degrees north)",
    "HT       wave height (m)",
    "PER      wave period (seconds)",
    "WDIR     wave direction (degrees north)",
    "GD       not used",
    "RHINP    ripple height (m)",
    "RLINP    ripple length (m)",
    "BETA     bed slope (degree)",
    "RHOS     not used",
    "SALIN    salinity (default=35)",
    "TEMP     temperature (degrees Celsius)",
    "TIMEDR   not used",
    "AULVA    fraction of bed area covered by Ulva (range 0-1)",
    "c1-c21   suspended sediment concentration of each Ws class",
    "NBED     number (N) of entries in BEDCHA",
    "z1-zN    depth (positive downward, m)",
    "rho1-rhoN  dry bulk density (kg/m**3)",
    "Tero1-TeroN  critical erosion stress (Pa)",
};

// OUT1D.LST: the columns of the .dat and .tab files.
const std::array<std::string_view, 25> kOut1dDatAbbreviations = {
    "Abbreviations used in the output files of Lumora (1D-time version of Varnox for cohesive sediments)",
    "",
    "time    Time from start (s)",
    "Error   error/warning code (see below)",
    "Tau0eff effective To, includes drag reduction and solid transmitted stress due to Ulva Pa)",
    "TauCWS  combined (wave-current) skin-friction shear stress (Pa)",
    "z       bed elevation refered to initial position, positive upward (m)",
    "dz      height change in bed surface (m)",
    "        (positive: erosion, negative: deposition)",
    "edrate  mean erosion/deposition rate (kg/m**2/s)",
    "        (positive: erosion, negative: deposition)",
    "tconc   total suspended sediment concentration (kg/m**3)",
    "nbconc  number of classes of suspended sediment",
    "cN      suspended sediment concentration for each class (kg/m3)",
    "bed characteristics (BEDCHA):",
    "maxbed  number of elements in z, Te and r",
    "zN      depth below surface (m)",
    "TeN     critical erosion stress at depth zN (Pa)",
    "rN      dry bulk density at depth zN (kg/m**3)",
    "",
    "In the output file *.tab",
    "",
    "Same content than in the *.dat file, but without header line",
    "",
    "",
};

// OUT1D.LST: the columns of the .da1 file.
const std::array<std::string_view, 22> kOut1dDa1Abbreviations = {
    "In the output file *.da1 (similar to *.dat file of varx), only for MODE=7",
    "",
    "DT      Time from start (s)",
    "ERR     error/warning code (see below)",
    "UB      maximum wave induced orbital velocity at the bottom (m/s)",
    "FCW     bottom (skin) friction factor",
    "UA      current speed to be used in bottom stress calc. (m/s)",
    "U100    current speed at 1 m. above seabed (m/s)",
    "USTCWS  combined skin-friction shear velocity of GM (m/s)",
    "USTCW   combined total shear velocity of GM (m/s)",
    "Z0      bed roughness length (m)",
    "FALL    settling velocity for non-cohesive sediment (m/s)",
    "RHEIGHT ripple height, same as input (m)",
    "RLENGTH ripple length, same as input (m)",
    "C0A     depth averaged reference concentration at z0 (kg/m^3)",
    "QS      suspended sediment transport rate (kg/m/s)",
    "QSDIR   direction of suspended sediment transport (degree)",
    "SED     time-averaged net sediment transport as volume (m**3/s/m)",
    "SEDM    time-averaged net sediment transport as mass (kg/s/m)",
    "SEDDIR  direction of net sediment transport (azimuth,degrees)",
    "",
    "",
};

// OUT1D.LST: the columns of the .da2 file.
const std::array<std::string_view, 31> kOut1dDa2Abbreviations = {
    "In the output file *.da2 (additional parameters), only for MODE=7",
    "",
    "IRUN    Time from start (s)",
    "AB      excursion length of bottom wave orbit (m)",
    "WL      wave length (m)",
    "USTCRB  critical shear vel for initi of bedload trans (m/s)",
    "USTCRS  critical shear vel for initi of suspended load transport (m/s)",
    "USTUP   critical shear vel for initn of sheet flow transport (m/s)",
    "Z0C     apparent bed roughness length (m)",
    "PHIB    angle between wave and current directions (radians)",
    "PHI100  angle between wave and current directions at 1 m. above seabed",
    "DELTACW height of the wave-current boundary layer",
    "USTCS   current skin-friction shear velocity of GM",
    "USTWS   wave skin-friction shear velocity of GM",
    "USTCWSE effective combined skin-friction shear velocity",
    "USTCWSB transport-related combined shear velocity",
    "USTC    total current shear velocity of GM",
    "USTW    total wave shear velocity of GM",
    "RPLCOEF ripple coefficient for shear velocity conversion",
    "TB1     time at which bedload transport ceases (s)",
    "TB2     time at which bedload transport recommences (s)",
    "TS1     time at which suspended load transport ceases (s)",
    "TS2     time at which suspended load transport recommences (s)",
    "PERBED  percentage of time spent in only bedload transport phase",
    "PERSUSP percentage of time spent in suspended load transport phase",
    "C0      reference concentration at z0 (kg/m^3)",
    "TAOCWS  averaged effective shear stress",
    "RHOW    water density (kg/m3)",
    "VISC    dynamic viscosity of water (Pa s)",
    "",
    "",
};

// The last line is the heading of a two-column table, and no blank line follows it, so the rows
// are meant to come directly below. "Class" fills five columns and two blanks follow, which puts
// "Ws" at the eighth; rows formatted to other widths would no longer stand under their headings.
// The class numbers are the N of the cN columns explained in kOut1dDatAbbreviations. The two empty
// strings at the start set the table apart from the text before it.
const std::array<std::string_view, 5> kOut1dSettlingTitle = {
    "",
    "",
    "Settling velocities (Ws) for each suspended sediment",
    "class of cohesive sediment",
    "Class  Ws (m/s)",
};

// Code 0 is spelled out here because it belongs under neither heading: it is no critical error,
// and the warnings start at 100. The codes listed after this title are therefore the nonzero ones
// below 100, until kOut1dWarningsTitle takes over. The line for 0 also shows the layout: the
// number is right-aligned in three columns, then one blank, then the text, so 0 has two blanks
// before it and a code such as 100 has none. Code lines need the same widths to stay aligned. The
// empty string at the end separates the heading from the first code.
const std::array<std::string_view, 9> kOut1dCodesTitle = {
    "",
    "Error and warning codes",
    "Only one error/warning code is specified in the file *.dat",
    "The full list of error/warning is given in the file *.txt",
    "",
    "  0 No error or warning",
    "",
    "Critical errors",
    "",
};

// Before the first code from 100 on.
const std::array<std::string_view, 3> kOut1dWarningsTitle = {
    "",
    "Warnings",
    "",
};

// The second line tells the user that -999 means "keep the standard value", so that number cannot
// also serve as a real parameter value. If the marker ever changes where parameters are read, this
// sentence has to change with it, since it is what the user goes by. The backslashes only escape
// the quotes, which appear in the written text. Unlike the titles above, this one has no empty
// string at either end, so what is written next follows directly on the third line; an added line
// here would push it down by one.
const std::array<std::string_view, 2> kIndataTitle = {
    "Example of input file for Varnox to modify the default values of the cohesive parameters.",
    "Parameters with \"-999\" will keep their standard value.",
};
// clang-format on

}  // namespace lumora
