// What the last hydrodynamic sub-step left for its .da1 and .da2 lines, and
// those lines made from it.
#pragma once

#include <cstdint>

#include "lumora/sink.h"
#include "varnox-core/varnox.h"

namespace lumora {

struct CoreRecord {
  BoundaryLayer layer;  // of the forcing of the sub-step
  double rheight = 0;   // m, ripple height of the data line
  double rlength = 0;   // m, ripple length of the data line
  double sedm = 0;      // kg/s/m, suspended transport of the cohesive step (0 before it)
  double seddir = 0;    // degrees, the current direction
  // Nonzero when a value the lines show of layer or seddir is not finite
  // (shown_layer_bits), worked out with them: they hold for every sub-step of
  // a data line, so a sub-step's check looks only at what the step changed.
  std::uint64_t layer_bits = 0;
};

// The .da1/.da2 values of `record` and the water (rhow kg/m3, visc Pa s);
// time and error are left as they are.
inline void fill_core_line(const CoreRecord& record, double rhow, double visc, CoreLine& core) {
  const BoundaryLayer& l = record.layer;
  const Oscl& o = l.oscl;
  const Fricf& f = l.fricf;
  core.ub = l.ub;
  core.fcw = l.fcw;
  core.ua = l.ua;
  core.u100 = l.u100;
  core.ustcws = l.ustcws;
  core.ustcw = l.ustcw;
  core.z0 = l.z0;
  core.rheight = record.rheight;
  core.rlength = record.rlength;
  core.sedm = record.sedm;
  core.seddir = record.seddir;
  core.ab = o.ab;
  core.wl = o.wl;
  core.z0c = f.z0c;
  core.phib = f.phib;
  core.phi100 = f.phi100;
  core.deltacw = f.deltacw;
  core.ustcs = f.ustcs;
  core.ustws = f.ustws;
  core.ustcwse = f.ustcwse;
  core.ustcwsb = f.ustcwsb;
  core.ustc = f.ustc;
  core.ustw = f.ustw;
  core.rplcoef = f.rplcoef;
  core.rhow = rhow;
  core.visc = visc;
}

}  // namespace lumora
