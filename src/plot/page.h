// The whole page of a run: title, the panels over the common time axis
// (bed shear stresses, concentration, bed elevation, and for hydrodynamic
// runs current and waves), and the bed profile at the start and the end.
#pragma once

#include <string>

#include "plot/da1_file.h"
#include "plot/dat_file.h"

namespace lumora {

// The SVG text of the page. da1 is null for a run without a .da1 file; the
// names are shown as the sources of the page.
std::string draw_page(const DatRun& dat, const std::string& dat_name, const Da1Run* da1,
                      const std::string& da1_name);

}  // namespace lumora
