#include "engine/checkin.h"

namespace lumora {
namespace {

// The codes of a line, filled from the front.
class CodeList {
 public:
  explicit CodeList(std::array<int, 20>& err) : err_(err) { err_.fill(0); }
  // Stores code when the check failed; false once the list is full.
  bool check(bool failed, int code) {
    if (failed) err_[used_++] = code;
    return used_ < static_cast<int>(err_.size());
  }

 private:
  std::array<int, 20>& err_;
  int used_ = 0;
};

// Code 18: a negative class (the first one found), or too much in suspension.
bool concentrations_invalid(const Conc& conc) {
  double total = 0;
  for (double c : conc) {
    if (c < 0) return true;
    total = total + c;
  }
  return total > 1500;
}

}  // namespace

void checkin(const HydroLine& line, const Bed& bedcha, const Conc& conc, ErrList& err) {
  const double d = line.d, uz = line.uz, z = line.z, cdir = line.cdir, ht = line.ht;
  const double per = line.per, wdir = line.wdir, rhinp = line.rhinp, rlinp = line.rlinp;
  const double beta = line.beta, salin = line.salin, temp = line.temp, aulva = line.aulva;
  CodeList codes(err);
  const bool waves = ht > 0;  // period and direction only matter under waves
  if (!codes.check(d <= 0, 1)) return;
  if (!codes.check(uz < 0, 2)) return;
  if (!codes.check(z <= 0 || z > d, 3)) return;
  if (!codes.check(cdir < 0 || cdir > 360, 4)) return;
  if (!codes.check(ht < 0 || ht >= 2 * d, 5)) return;
  if (!codes.check(waves && per < 0, 6)) return;
  if (!codes.check(waves && (wdir < 0 || wdir > 360), 7)) return;
  if (!codes.check(rhinp >= d || rhinp < 0, 9)) return;
  if (!codes.check(rlinp < 0 || (rlinp == 0 && rhinp > 0), 10)) return;
  if (!codes.check(beta < -35 || beta > 35, 11)) return;
  if (!codes.check(salin < 0 || salin > 42, 12)) return;  // its code names the density
  if (!codes.check(aulva < 0 || aulva > 1, 14)) return;
  if (!codes.check(!checkbedcha(bedcha), 17)) return;
  if (!codes.check(concentrations_invalid(conc), 18)) return;
  codes.check(temp <= 0 || temp > 35, 19);
}

}  // namespace lumora
