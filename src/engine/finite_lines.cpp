#include "engine/finite_lines.h"

#include <iterator>

namespace lumora {

std::uint64_t shown_layer_bits(const BoundaryLayer& layer, double seddir) {
  const Oscl& o = layer.oscl;
  const Fricf& f = layer.fricf;
  const double shown[] = {layer.ub, layer.fcw, layer.ua, layer.u100, layer.ustcws, layer.ustcw,
                          layer.z0, seddir,    o.ab,     o.wl,       f.z0c,        f.phib,
                          f.phi100, f.deltacw, f.ustcs,  f.ustws,    f.ustcwse,    f.ustcwsb,
                          f.ustc,   f.ustw,    f.rplcoef};
  return finite_bits::of<std::size(shown)>(shown);
}

}  // namespace lumora
