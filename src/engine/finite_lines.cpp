#include "engine/finite_lines.h"

#include <bit>
#include <iterator>

namespace lumora {

namespace {

// x - x is +0 for every finite x and NaN for an infinity or a NaN, so the
// bits of such differences ORed together are nonzero exactly when a value is
// not finite.
std::uint64_t not_finite_bits(double x) { return std::bit_cast<std::uint64_t>(x - x); }

std::uint64_t not_finite_bits(const double* values, std::size_t count) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= not_finite_bits(values[i]);
  return bits;
}

}  // namespace

std::uint64_t shown_layer_bits(const BoundaryLayer& layer, double seddir) {
  const Oscl& o = layer.oscl;
  const Fricf& f = layer.fricf;
  const double shown[] = {layer.ub, layer.fcw, layer.ua, layer.u100, layer.ustcws, layer.ustcw,
                          layer.z0, seddir,    o.ab,     o.wl,       f.z0c,        f.phib,
                          f.phi100, f.deltacw, f.ustcs,  f.ustws,    f.ustcwse,    f.ustcwsb,
                          f.ustc,   f.ustw,    f.rplcoef};
  return not_finite_bits(shown, std::size(shown));
}

bool shows_only_finite_by_value(const CohesiveLine& line, const Bed& bed, const CoreRecord* core,
                                double rhow, double visc) {
  std::uint64_t bits = 0;
  if (line.error == 0) {
    const double scalars[] = {line.tau0eff, line.taucws, line.z,     line.zs,
                              line.edrate,  line.tconc,  line.sscmes};
    bits |= not_finite_bits(scalars, std::size(scalars));
    bits |= not_finite_bits(line.conc.data(), line.conc.size());
    bits |= not_finite_bits(bed.values.data(), 3 * kBedRows);
  }
  const bool critical = is_critical(line.error);
  if (core != nullptr && !critical) {
    const double changing[] = {core->rheight, core->rlength, core->sedm, rhow, visc};
    bits |= core->layer_bits | not_finite_bits(changing, std::size(changing));
  }
  return bits == 0;
}

}  // namespace lumora
