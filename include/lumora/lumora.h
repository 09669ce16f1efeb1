// Lumora as a library: the mud model of one point of the sea bed over time,
// without files. Read or build a Case (what an input file holds), choose
// Parameters (the cohesive parameters), and let a Simulation run the case's
// data lines; every sub-step hands its line of results to a Sink.
//
//   lumora::Case input = lumora::Case::from_file("tidal.in");
//   lumora::Parameters parameters;
//   parameters.set("E0", 2e-5);
//   lumora::MemorySink lines;
//   lumora::Simulation(parameters, input).run(lines);
//   // lines.rows(): one vector of 92 doubles per .tab line
//
// Units are SI throughout (m, s, kg, Pa; concentrations and densities in
// kg/m3). Every failure throws lumora::Error, whose what() is the message
// the program prints for it (line ends included). Nothing here prints, reads
// the console or keeps global state: simulations on many threads share
// nothing but the const Parameters and Case they were made from.
#pragma once

// Each part has a header of its own; this one includes them all.
#include "lumora/case.h"        // Case, CaseReader, FirstLine, the data lines
#include "lumora/columns.h"     // the columns of the output tables
#include "lumora/error.h"       // Error
#include "lumora/parameters.h"  // Parameters and their table of keys
#include "lumora/simulation.h"  // Simulation, State
#include "lumora/sink.h"        // Sink, MemorySink, CountingSink, the line types
