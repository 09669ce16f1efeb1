"""A slow, independent reference of a hydrodynamic run (MODE below 10), used
once to make the expected files of the end-to-end cases: the wave orbital
velocity, the friction factors of current, waves and both over the cohesive
bed, the core step and the driver's .tab/.dat/.txt/.da1/.da2 lines. The
cohesive step is the one of reference.py, with its coverage (no Ulva, no
flocculation, no row removal, no consolidation).

Run as a program it prints the figures of the 10 m / 8 s / 1 m wave, so that
they can be held against the published ones."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402
from reference import f32  # noqa: E402

G = f32(9.81)
PI = 2.0 * math.asin(1.0)
KAPPA = f32(0.4)
Z0COH, FCWCOH = 0.0002, 0.0022


class NotConverged(Exception):
    pass


def oscil(ht, per, d):
    """ub, ab, wl and the number of Newton steps."""
    if per == 0:
        return 0.0, 0.0, 0.0, 0
    twopi = PI + PI
    wl0 = G * (per * per) / twopi
    if d / wl0 > 2.0:
        return 0.0, 0.0, 0.0, 0
    w = twopi / per
    rkd0 = w * w * d / G
    rkd = rkd0
    steps = 0
    while True:
        s = math.sinh(rkd)
        dkd = (1 / math.tanh(rkd) - rkd / rkd0) / (1 / rkd0 + 1 / (s * s))
        rkd = rkd + dkd
        steps += 1
        if not abs(dkd) >= f32(0.0001):
            break
    wl = wl0 * math.tanh(rkd)
    ub = PI * ht / (per * math.sinh(rkd))
    ab = ub / w
    return ub, ab, wl, steps


def fric1(uz, z, gd, rkb):
    if rkb == 0:
        rkb = 2.5 * gd
    ustc = KAPPA * uz / math.log(30 * z / rkb)
    u100 = (ustc / KAPPA) * math.log(30 / rkb)
    return rkb, u100, u100, ustc  # rkb, ua, u100, ustc


def fric3(ab, rkb):
    fcw = math.exp(f32(5.213) * (rkb / ab) ** f32(0.194) - f32(5.977))
    return 0.28 if fcw > 0.28 else fcw


def fric2(uz, z, phi100, ub, per, rkb):
    """A dict of the results; passes counts the outer passes. Python stops on
    a division by zero or a domain error where the program's floating point
    goes on to a NaN, which ends the iteration as not converged there too."""
    try:
        return fric2_iteration(uz, z, phi100, ub, per, rkb)
    except (ZeroDivisionError, ValueError, OverflowError):
        raise NotConverged()


def fric2_iteration(uz, z, phi100, ub, per, rkb):
    w = (PI + PI) / per
    tol = f32(0.00001)
    phib = phi100
    cr = 1.0
    fcw = f32(0.01)
    passes = 0
    while True:
        passes += 1
        if passes > 1000:
            raise NotConverged()
        z0 = rkb / 30
        temp = cr * ub / (z0 * w)
        inner = 0
        while True:
            inner += 1
            x = 4 * math.sqrt(fcw)
            a = math.log10(temp * x) + f32(0.24) * x - f32(1.65) - 1 / x
            b = 1 / (x * math.log(10.0)) + f32(0.24) + 1 / (x * x)
            xnew = x - a / b
            fcwnew = (xnew / 4) * (xnew / 4)
            eps = abs(fcwnew / fcw - 1)
            fcw = fcwnew
            if math.isnan(fcw) or inner >= 1000 and eps >= tol:
                raise NotConverged()
            if eps < tol:
                break
        ustw = math.sqrt(0.5 * cr * fcw * (ub * ub))
        ustcw = math.sqrt(cr) * ustw
        deltacw = f32(0.8) * ustcw / w
        if deltacw <= z0:
            fcw = f32(0.006)
            u100 = uz * math.log(30 / rkb) / math.log(30 * z / rkb)
            ustc = math.sqrt(0.5 * fcw * (u100 * u100))
            z0 = z * math.exp(-KAPPA * uz / ustc)
            rkb = 30 * z0
            return dict(rkb=rkb, rkbc=rkb, fcw=fcw, ua=u100, phib=0.0, u100=u100, ustc=ustc,
                        ustw=0.0, ustcw=ustc, deltacw=deltacw, passes=passes)
        aa = math.log(deltacw / z0) / ustcw
        bb = math.log(z / deltacw)
        cc = -KAPPA * uz
        dd = math.sqrt(bb * bb - 4 * aa * cc)
        ustc = 0.5 * (-bb + dd) / aa
        rkbc = deltacw * math.exp(-aa * ustc)
        r = ustc / ustw
        crnew = math.sqrt(1 + 2 * (r * r) * math.cos(phib) + r * r * r * r)
        delta = abs(crnew / cr - 1)
        cr = crnew
        if math.isnan(cr):
            raise NotConverged()
        if delta < tol:
            break
    ua = (ustc / KAPPA) * math.log(deltacw / rkbc)
    if deltacw > 1:
        u100 = (ustc / ustcw) * (ustc / KAPPA) * math.log(1 / z0)
    else:
        u100 = (ustc / KAPPA) * math.log(1 / rkbc)
    return dict(rkb=rkb, rkbc=rkbc, fcw=fcw, ua=ua, phib=phib, u100=u100, ustc=ustc, ustw=ustw,
                ustcw=ustcw, deltacw=deltacw, passes=passes)


FRICF = ("z0c", "phib", "phi100", "deltacw", "ustcs", "ustws", "ustcwse", "ustcwsb", "ustc",
         "ustw", "rplcoef", "rkb")


def fricfac(uz, z, cdir, ub, ab, per, wdir, gd, z0coh=Z0COH):
    """fcw, ua, u100, ustcws, ustcw, z0 and the fricf block (a dict)."""
    f = dict.fromkeys(FRICF, 0.0)
    f["rplcoef"] = 1.0
    ua = u100 = ustcws = ustcw = z0 = fcw = 0.0
    if ub < f32(0.01):
        f["rkb"] = 30 * z0coh
        fcw = FCWCOH
        f["rkb"], ua, u100, f["ustc"] = fric1(uz, z, gd, f["rkb"])
        f["ustcs"] = math.sqrt(0.5 * fcw * (u100 * u100))
        z0 = f["rkb"] / 30
    elif uz == 0:
        f["rkb"] = 30 * z0coh
        fcw = fric3(ab, f["rkb"])
        ua = 0.0
        f["ustws"] = math.sqrt(0.5 * fcw * (ub * ub))
        z0 = f["rkb"] / 30
    else:
        x = abs(cdir - wdir)
        angle = min(x, abs(180 - x), 360 - x)
        f["phi100"] = angle * 1.5707963705062866 / 90
        gkb = 30 * z0coh
        r = fric2(uz, z, f["phi100"], ub, per, gkb)
        fcw, ua, f["phib"], u100 = r["fcw"], r["ua"], r["phib"], r["u100"]
        f["ustcs"], f["ustws"], ustcws, f["deltacw"] = r["ustc"], r["ustw"], r["ustcw"], r["deltacw"]
        f["ustcwse"] = ustcws
        z0 = r["rkb"] / 30
        f["rkb"] = r["rkb"]
        f["z0c"] = r["rkbc"]
    return fcw, ua, u100, ustcws, ustcw, z0, f


def checkin(line, bed, conc):
    codes = []
    d, uz, z, cdir, ht, per, wdir = (line[k] for k in ("d", "uz", "z", "cdir", "ht", "per",
                                                        "wdir"))
    rhinp, rlinp, beta, salin, temp, aulva = (line[k] for k in ("rhinp", "rlinp", "beta",
                                                                 "salin", "temp", "aulva"))
    tests = [
        (1, d <= 0), (2, uz < 0), (3, z <= 0 or z > d), (4, cdir < 0 or cdir > 360),
        (5, ht < 0 or ht >= 2 * d), (6, ht > 0 and per < 0),
        (7, ht > 0 and (wdir < 0 or wdir > 360)), (9, rhinp >= d or rhinp < 0),
        (10, rlinp < 0 or (rlinp == 0 and rhinp > 0)), (11, beta < -35 or beta > 35),
        (12, salin < 0 or salin > 42), (14, aulva < 0 or aulva > 1),
    ]
    for code, failed in tests:
        if failed:
            codes.append(code)
    # The bed of these cases is always valid (code 17 is not covered).
    neg = any(c < 0 for c in conc)
    if neg or ref.total(conc) > 1500:
        codes.append(18)
    if temp <= 0 or temp > 35:
        codes.append(19)
    if line["dt"] <= 0:
        codes.append(20)
    return codes[:20]


KEYS = ("dt", "iopt1", "d", "uz", "z", "cdir", "ht", "per", "wdir", "gd", "rhinp", "rlinp",
        "beta", "rhos", "salin", "temp", "timedr", "aulva")


def cohesive_with_sedm(conc, bed, timedr, ustcws, u100, d, rhow):
    tconc1 = ref.total(conc)
    tau0eff, edrate, zs, tconc = ref.cohesive(conc, bed, timedr, ustcws, d, rhow)
    sedm = (tconc1 + tconc) * 0.5 * d * u100
    return tau0eff, edrate, zs, tconc, sedm


def hydro_run(title, first, lines, z0coh=Z0COH, notes=()):
    """The .tab, .dat, .txt, .da1 and .da2 texts of a run, and whether a line
    was rejected because its boundary layer did not converge (code 25: an
    error line, and the run goes on from the state before that line).

    first: dict with conc (21 values), bed (rows of z, tau, rho).
    lines: (input line number, dict of the 18 values) of every data line read.
    notes: the reader's notes, (first line, last line, text)."""
    conc = list(first["conc"])
    bed = ref.Bed(first["bed"])
    tconc = ref.total(conc)
    tau0eff = 0.0
    time, zbed = 0, 0.0
    rhow = visc = 0.0
    taucws = zs = edrate = 0.0
    # The core's results and blocks, as the last call left them.
    res = dict(ub=0.0, fcw=0.0, ua=0.0, u100=0.0, ustcws=0.0, ustcw=0.0, z0=0.0, fall=0.0,
               rheight=0.0, rlength=0.0, c0a=0.0, qs=0.0, qsdir=0.0, sedm=0.0, sed=0.0,
               seddir=0.0, ustcrb=0.0, ustcrs=0.0, ustup=0.0)
    oscl = dict(ab=0.0, wl=0.0)
    fricf = dict.fromkeys(FRICF, 0.0)
    tab, txt, da1, da2 = [], [], [], []
    r, i_ = ref.ff_real, ref.ff_int

    def line_tab(t, err):
        if err:
            return "\t".join([r(0.0), i_(err)] + [r(0.0)] * 90)
        values = [i_(t), i_(0), r(tau0eff), r(taucws), r(zbed), r(zs), r(edrate), r(tconc),
                  i_(21)]
        values += [r(c) for c in conc] + [i_(ref.MAXBED)]
        values += [r(v) for v in bed.values()] + [r(0.0)]
        return "\t".join(values)

    def lines_da(t, err):
        if 1 <= err <= 99:
            return ("\t".join([i_(t), i_(err)] + ["0"] * 16), "\t".join([i_(t)] + ["0"] * 26))
        one = [i_(t), i_(err)] + [r(res[k]) for k in (
            "ub", "fcw", "ua", "u100", "ustcws", "ustcw", "z0", "fall", "rheight", "rlength",
            "c0a", "qs", "qsdir", "sedm", "sed", "seddir")]
        two = [i_(t), r(oscl["ab"]), r(oscl["wl"]), r(res["ustcrb"]), r(res["ustcrs"]),
               r(res["ustup"])] + [r(fricf[k]) for k in FRICF[:11]] + [r(0.0)] * 8 + [
            r(rhow), r(visc)]
        return "\t".join(one), "\t".join(two)

    def texts():
        body = "".join(l + "\n" for l in tab)
        t = title[:80].rstrip(" ") or " "
        dat = t + "\n" + ref.dat_header() + "\n" + body
        h1 = ("DT ERR UB FCW UA U100 USTCWS USTCW Z0 FALL RHEIGHT RLENGTH C0A QS QSDIR SEDM SED "
              "SEDDIR").replace(" ", "\t")
        h2 = ("IRUN AB WL USTCRB USTCRS USTUP Z0C PHIB PHI100 DELTACW USTCS USTWS USTCWSE USTCWSB "
              "USTC USTW RPLCOEF TB1 TB2 TS1 TS2 PERBED PERSUSP C0 TAOCWS RHOW VISC").replace(
            " ", "\t")
        return (body, dat, ref.txt_text("", txt, list(notes)),
                h1 + "\n" + "".join(l + "\n" for l in da1),
                h2 + "\n" + "".join(l + "\n" for l in da2))

    first_pass = True
    not_converged = False
    for number, values in lines:
        line = dict(values)
        line["iopt1"], line["gd"], line["rhos"] = 7, 5e-05, 2650.0
        codes = checkin(line, bed, conc)
        if not codes:
            ub, ab, wl, _steps = oscil(line["ht"], line["per"], line["d"])
            try:
                fricfac(line["uz"], line["z"], line["cdir"], ub, ab, line["per"], line["wdir"],
                        line["gd"], z0coh)
            except NotConverged:
                codes = [25]
                not_converged = True
        err = codes[0] if codes else 0
        if codes:
            txt.append((number, "Input line %d: error/warning codes %s"
                        % (number, " ".join(map(str, codes)))))
        else:
            rhow, visc = ref.densvisc(line["temp"], line["salin"])
        if first_pass:
            tab.append(line_tab(0, err))
            first_pass = False
        dt = line["dt"]
        if err:
            nbstep, timedr = 1, 0.0
        elif dt <= 60:
            nbstep, timedr = 1, float(dt)
        else:
            nbstep, timedr = dt // 60, 60.0
        for _ in range(nbstep):
            time = int(time + timedr)
            if not err:
                d = line["d"]
                visk = visc / rhow  # noqa: F841 (no flocculation: not used)
                for k in ("qs", "qsdir", "c0a", "sed", "sedm", "ustcrb", "ustcrs", "ustup",
                          "fall"):
                    res[k] = 0.0
                ub, ab, wl, _steps = oscil(line["ht"], line["per"], d)
                oscl.update(ab=ab, wl=wl)
                fcw, ua, u100, ustcws, ustcw, z0, f = fricfac(
                    line["uz"], line["z"], line["cdir"], ub, ab, line["per"], line["wdir"],
                    line["gd"], z0coh)
                fricf.update(f)
                if ustcw == 0:
                    ustcw = f["ustc"] if f["ustc"] >= f["ustw"] else f["ustw"]
                if ustcws == 0:
                    ustcws = f["ustcs"] if f["ustcs"] >= f["ustws"] else f["ustws"]
                tau0eff, edrate, zs, tconc, sedm = cohesive_with_sedm(
                    conc, bed, timedr, ustcws, u100, d, rhow)
                res.update(ub=ub, fcw=fcw, ua=ua, u100=u100, ustcws=ustcws, ustcw=ustcw, z0=z0,
                           rheight=line["rhinp"], rlength=line["rlinp"], sedm=sedm,
                           seddir=line["cdir"])
                taucws = ustcws ** 2.0 * rhow
                zbed = zbed - zs
            tab.append(line_tab(time, err))
            one, two = lines_da(time, err)
            da1.append(one)
            da2.append(two)
    return texts() + (not_converged,)


def main():
    ub, ab, wl, steps = oscil(1.0, 8.0, 10.0)
    rkd0 = ((PI + PI) / 8.0) ** 2 * 10.0 / G
    print("wave: rkd0 %.4f steps %d wl %.3f ub %.5f ab %.5f" % (rkd0, steps, wl, ub, ab))
    print("deep water:", oscil(1.0, 5.0, 100.0), "per 0:", oscil(1.0, 0.0, 10.0))
    fcw, ua, u100, ustcws, ustcw, z0, f = fricfac(0.3, 1.0, 0, 0.0, 0.0, 0.0, 0, 5e-05)
    print("current only: ustc %.6f u100 %.6f ustcs %.4e z0 %g" % (f["ustc"], u100, f["ustcs"], z0))
    fcw, ua, u100, ustcws, ustcw, z0, f = fricfac(0.0, 1.0, 0, ub, ab, 8.0, 30, 5e-05)
    print("waves only: fcw %.6f ustws %.6f ua %g u100 %g" % (fcw, f["ustws"], ua, u100))
    fcw, ua, u100, ustcws, ustcw, z0, f = fricfac(0.3, 1.0, 0, ub, ab, 8.0, 30, 5e-05)
    r = fric2(0.3, 1.0, f["phi100"], ub, 8.0, 0.006)
    print("both: phi100 %.4f passes %d fcw %.6f ustcs %.6f ustws %.6f ustcws %.6f deltacw %.6f "
          "z0c %.4e ua %.5f u100 %.6f" % (f["phi100"], r["passes"], fcw, f["ustcs"], f["ustws"],
                                          ustcws, f["deltacw"], f["z0c"], ua, u100))


if __name__ == "__main__":
    main()
