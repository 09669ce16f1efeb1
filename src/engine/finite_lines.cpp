#include "engine/finite_lines.h"

#include <bit>
#include <cstdint>

namespace lumora {

namespace {

// x - x is +0 for every finite x and NaN for an infinity or a NaN, so the
// bits of such differences ORed together are nonzero exactly when a value is
// not finite. The differences are independent and the ORs are integer steps:
// no chain of floating-point additions, and several values at a time.
inline std::uint64_t not_finite_bits(double x) { return std::bit_cast<std::uint64_t>(x - x); }

template <std::size_t N>
std::uint64_t not_finite_bits(const double (&values)[N]) {
  std::uint64_t bits = 0;
  for (double x : values) bits |= not_finite_bits(x);
  return bits;
}

std::uint64_t not_finite_bits(const double* values, std::size_t count) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) bits |= not_finite_bits(values[i]);
  return bits;
}

// Codes 1 to 99 are critical errors: the line has no values to show.
bool is_critical(std::int32_t code) { return code >= 1 && code <= 99; }

}  // namespace

bool shows_only_finite(const CohesiveLine& line, const CoreLine* core) {
  std::uint64_t bits = 0;
  if (line.error == 0) {
    const double scalars[] = {line.tau0eff, line.taucws, line.z,     line.zs,
                              line.edrate,  line.tconc,  line.sscmes};
    bits |= not_finite_bits(scalars);
    bits |= not_finite_bits(line.conc->data(), line.conc->size());
    bits |= not_finite_bits(line.bedcha->values.data(),
                            static_cast<std::size_t>(3 * line.bedcha->maxbed));
  }
  if (core != nullptr && !is_critical(core->error)) {
    const CoreResults& r = *core->results;
    const Oscl& o = core->blocks->oscl;
    const Fricf& f = core->blocks->fricf;
    const Timin& t = core->blocks->timin;
    const Prof& p = core->blocks->prof;
    // The .da1 values, then those of the .da2 line.
    const double values[] = {r.ub,      r.fcw,     r.ua,       r.u100,      r.ustcws,   r.ustcw,
                             r.z0,      r.fall,    r.rheight,  r.rlength,   r.c0a,      r.qs,
                             r.qsdir,   r.sedm,    r.sed,      r.seddir,    o.ab,       o.wl,
                             r.ustcrb,  r.ustcrs,  r.ustup,    f.z0c,       f.phib,     f.phi100,
                             f.deltacw, f.ustcs,   f.ustws,    f.ustcwse,   f.ustcwsb,  f.ustc,
                             f.ustw,    f.rplcoef, t.tb1,      t.tb2,       t.ts1,      t.ts2,
                             t.perbed,  t.persusp, p.c0,       p.taocws,    core->rhow, core->visc};
    bits |= not_finite_bits(values);
  }
  return bits == 0;
}

}  // namespace lumora
