// The whole page of a run: title, the panels over the common time axis
// (bed shear stresses, concentration, bed elevation, for hydrodynamic runs
// current and waves, for a bed that consolidates the density of its surface
// layer), and the bed profile at the start and the end. A quantity that is 0
// throughout gets no panel: a line under the title names it.
#pragma once

#include <string>

#include "plot/da1_file.h"
#include "plot/dat_file.h"

namespace lumora {

// The SVG text of the page. da1 is null for a run without a .da1 file; the
// names are shown as the sources of the page. consolidates: the run's bed
// consolidates (its parameter log switches it on).
std::string draw_page(const DatRun& dat, const std::string& dat_name, const Da1Run* da1,
                      const std::string& da1_name, bool consolidates = false);

}  // namespace lumora
