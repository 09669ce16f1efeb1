"""A slow, independent reference of a stress-mode run (MODE 10, 11, 12 and 14),
used once to make the expected files of
the end-to-end cases. Python floats are IEEE doubles and math.exp, math.sqrt
and ** call the same C library as the program, so the numbers agree to the bit
when every operation is done in the same order.

Covered: erosion, release into the classes, deposition without flocculation
(total concentration at most CLIM1), new surface rows and thickened fresh-mud
layers while the table has room, consolidation when switched on, the flume
correction of MODE 14; no Ulva, no row removal."""
import math
import struct

MAXBED = 20
NBCONC = 21


def f32(x):
    """The single-precision value nearest to x, widened."""
    return struct.unpack("f", struct.pack("f", x))[0]


# Default parameters.
CSULVA, TMULVA, TRULVA = 159.4, 0.001054, 0.0013
RKERO, E0 = 5.88, 1.95e-05
CDISRUPT, CLIM1 = 0.001, 0.1
CTAUDEP, PRS, RHOMUD = 10.0, 0.0, 50.0
TEROA, TEROB, TEROC, TEROD = 6e-10, 3.0, 3.47, -1.915
DPROFA, DPROFB, DPROFC, DPROFD, DPROFE = 470.0, 150.0, 0.015, 0.0, 0.0
CONSOA = 1e-05
CDRAGRED = -0.0893
WSCLAY = 5

WSC = [None] + [1e-05 * 10.0 ** ((i - 1) * 0.2) for i in range(1, NBCONC + 1)]


def make_wsnorm():
    dwslog, stdev = 0.2, 0.3
    nbnorm = 2 * int(f32(0.7) / dwslog + f32(0.3)) + 1
    midnorm = (nbnorm + 1) // 2
    mean = midnorm * dwslog
    a = 1.0 / (math.sqrt(4.0 * math.acos(0.0)) * stdev)
    w = [None]
    total = 0.0
    for i in range(1, nbnorm + 1):
        q = (i * dwslog - mean) / stdev
        w.append(math.exp(-0.5 * (q * q)) * a * dwslog)
        total = total + w[i]
    for i in range(1, nbnorm + 1):
        w[i] = w[i] / total
    return nbnorm, midnorm, w


NBNORM, MIDNORM, WSNORM = make_wsnorm()


def densvisc(t, s):
    visc = (0.001802863 - 6.1086e-05 * t + 1.31419e-06 * (t * t) - 1.35576e-08 * (t * t * t)
            + 2.15123e-06 * s + 3.59406e-11 * (s * s))
    rw = (999.842594 + 0.06793952 * t - 0.00909529 * (t * t) + 0.000100168 * (t * t * t)
          - 1.120083e-06 * (t * t * t * t) + 6.536332e-09 * (t * t * t * t * t))
    a = 0.824493 - 0.0040899 * t + 7.6438e-05 * (t * t) - 8.2467e-07 * (t * t * t) + 5.3875e-09 * (
        t * t * t * t)
    b = -0.00572466 + 0.00010227 * t - 1.6546e-06 * (t * t)
    c = 0.00048314
    rhow = rw + a * s + b * s ** 1.5 + c * (s * s)
    return rhow, visc


def total(values):
    t = 0.0
    for v in values:
        t = t + v
    return t


class Bed:
    """Rows 1..MAXBED of depth, critical stress and density (index 0 unused)."""

    def __init__(self, rows):
        self.z = [0.0] * (MAXBED + 2)
        self.tau = [0.0] * (MAXBED + 2)
        self.rho = [0.0] * (MAXBED + 2)
        for i, (z, tau, rho) in enumerate(rows, start=1):
            self.z[i], self.tau[i], self.rho[i] = z, tau, rho

    def nbed(self):
        for i in range(2, MAXBED + 1):
            if self.z[i] == 0.0:
                return i - 1
        return MAXBED

    def values(self):
        return self.z[1:MAXBED + 1] + self.tau[1:MAXBED + 1] + self.rho[1:MAXBED + 1]


def lin(x1, x2, y1, y2, x):
    return y1 + (x - x1) / (x2 - x1) * (y2 - y1)


def layer_mass(bed, i):
    return (bed.z[i + 1] - bed.z[i]) * (bed.rho[i] + bed.rho[i + 1]) / 2


def eros1(nbed, bed, tau0, maxemass, timedr):
    emass = 0.0
    t1 = timedr
    z, tau, rho = bed.z, bed.tau, bed.rho
    for ib in range(1, nbed + 1):
        rhob = rho[ib]
        if ib == nbed:
            hlayer, rhoa = 1000.0, 0.0
        else:
            hlayer = z[ib + 1] - z[ib]
            rhoa = (rho[ib + 1] - rho[ib]) / hlayer
        mlayer = (rhoa * hlayer / 2 + rhob) * hlayer
        tauces = tau[ib]
        ended = False
        for npass in (1, 2):
            re = E0 * math.exp(RKERO * (tau0 - tauces) ** 0.5)
            m1 = min(re * t1, maxemass - emass)
            if m1 >= mlayer:
                dz = hlayer
                tauce = tau[ib + 1] if ib < nbed else tau[nbed]
            else:
                if rhoa == 0:
                    dz = m1 / rhob
                else:
                    dz = 2 * m1 / (rhob + math.sqrt(rhob * rhob + 2 * rhoa * m1))
                tauce = tau[nbed] if ib == nbed else lin(0.0, hlayer, tau[ib], tau[ib + 1], dz)
            if tau0 < tauce:
                assert ib < nbed
                zs = lin(tau[ib], tau[ib + 1], z[ib], z[ib + 1], tau0)
                tauce = tau0
                rhos = lin(z[ib], z[ib + 1], rho[ib], rho[ib + 1], zs)
                ended = True
                break
            if npass == 1:
                tauces = (tauces + tauce) / 2
                continue
            if m1 <= mlayer:
                rhos = rhob + rhoa * dz
                zs = z[ib] + dz
                ended = True
                break
            t1 = t1 - mlayer / re
        if ended:
            break
        emass = emass + m1
    assert ended
    if ib < nbed:
        ib = ib + 1
    if zs > z[nbed] or zs == z[ib]:
        emass = 0.0
        for i in range(1, ib):
            emass = emass + layer_mass(bed, i)
        emass = emass + (zs - z[ib]) * rho[ib]
    else:
        emass = 0.0
        for i in range(1, ib - 1):
            emass = emass + layer_mass(bed, i)
        emass = emass + (zs - z[ib - 1]) * (rho[ib - 1] + rhos) / 2
    return emass, zs, tauce


def bedero(nbed, bed, zs):
    z, tau, rho = bed.z, bed.tau, bed.rho
    if nbed <= 1:
        return nbed
    if zs >= z[nbed]:
        tau[1], rho[1] = tau[nbed], rho[nbed]
        for i in range(2, nbed + 1):
            z[i] = tau[i] = rho[i] = 0.0
        return 1
    ib = 2
    while not z[ib] > zs:
        ib += 1
    tau[1] = lin(z[ib - 1], z[ib], tau[ib - 1], tau[ib], zs)
    rho[1] = lin(z[ib - 1], z[ib], rho[ib - 1], rho[ib], zs)
    shift = ib - 2
    for i in range(ib, nbed + 1):
        z[i - shift], tau[i - shift], rho[i - shift] = z[i] - zs, tau[i], rho[i]
    for i in range(nbed - shift + 1, nbed + 1):
        z[i] = tau[i] = rho[i] = 0.0
    return nbed - shift


def eros2(tauce, d, rhow, tau0, conc, emass):
    wseroded = 22
    for w in range(WSCLAY + 1, NBCONC + 1):
        ws = WSC[min(w + NBNORM - MIDNORM, NBCONC)]
        if 0.64 * rhow * (ws * ws) > tau0:
            wseroded = w
            break
        ws = WSC[w]
        if ws >= CDISRUPT * tauce / tau0 ** 0.5:
            wseroded = w
            break
    for i in range(1, NBNORM + 1):
        j = min(max(wseroded - MIDNORM + i - 1, 1), NBCONC)
        conc[j - 1] = conc[j - 1] + (emass / d) * WSNORM[i]
    return total(conc)


def depos(d, timedr, conc, tau0, rhow, tconc1):
    assert tconc1 <= CLIM1, "flocculation is not covered"
    for i in range(NBCONC, 0, -1):
        if conc[i - 1] == 0:
            continue
        ws = WSC[i]
        taucd = CTAUDEP * rhow * 0.64 * (ws * ws)
        if tau0 >= taucd:
            break
        conc[i - 1] = conc[i - 1] * math.exp(-(1 - tau0 / taucd) * ws * (1 - PRS) * timedr / d)
        if conc[i - 1] <= 1e-05:
            conc[i - 1] = 0.0
    tconc2 = total(conc)
    return tconc2, (tconc1 - tconc2) * d


def beddep(nbed, bed, tau0, dmass, zs):
    z, tau, rho = bed.z, bed.tau, bed.rho
    if dmass <= 0:
        return nbed, zs
    if z[2] < f32(0.01) and abs(rho[1] - RHOMUD) < 1 and abs(rho[2] - RHOMUD) < 2 and nbed > 1:
        dz = (2 * dmass + (rho[1] + rho[2]) * z[2]) / (RHOMUD + rho[2]) - z[2]
        for i in range(2, nbed + 1):
            z[i] = z[i] + dz
    else:
        dz = 2 * dmass / (RHOMUD + rho[1])
        assert nbed < MAXBED, "row removal is not covered"
        for i in range(nbed, 0, -1):
            z[i + 1], tau[i + 1], rho[i + 1] = z[i] + dz, tau[i], rho[i]
        nbed += 1
        if nbed < MAXBED:
            z[nbed + 1] = 0.0
    tau[1] = min(1.1 * tau0, tau[1])
    tau[1] = max(tau[1], TEROA * RHOMUD ** TEROB)
    rho[1] = RHOMUD
    return nbed, zs - dz


def compact(bed, timedr, zs):
    """Consolidation of every row over timedr; returns zs with the lowering added."""
    z, tau, rho = bed.z, bed.tau, bed.rho
    above, dzold, oldrho = [0.0] * (MAXBED + 1), [0.0] * (MAXBED + 1), [0.0] * (MAXBED + 1)
    nbed = MAXBED
    for ib in range(2, MAXBED + 1):
        if z[ib] == 0:
            nbed = ib - 1
            break
        above[ib] = above[ib - 1] + (z[ib] - z[ib - 1]) * 0.5 * (rho[ib] + rho[ib - 1])
        dzold[ib] = z[ib] - z[ib - 1]
    for ib in range(1, nbed + 1):
        oldrho[ib] = rho[ib]
        final = (DPROFA - DPROFB * math.exp(-DPROFC * above[ib])
                 - DPROFD * math.exp(-DPROFE * above[ib]))
        if final > rho[ib]:
            rho[ib] = final + (rho[ib] - final) * math.exp(-CONSOA * timedr)
        tauce = TEROA * rho[ib] ** TEROB * (1 + TEROC * (1 - math.exp(TEROD * above[ib])))
        tau[ib] = max(tau[ib], tauce)
    for ib in range(2, nbed + 1):
        dznew = dzold[ib] * (oldrho[ib] + oldrho[ib - 1]) / (rho[ib] + rho[ib - 1])
        zs = zs + (dzold[ib] - dznew)
        z[ib] = z[ib - 1] + dznew
    return zs


def gyrodiff(tconc, conc, timedr, sscmes, obs2, rot, tdiff):
    """The flume loss of one sub-step; returns the corrected sscmes and tdiff."""
    if tconc <= 0:
        return sscmes, tdiff
    diff = (tconc - obs2) * timedr * 0.574 * rot / 400
    rdiff = (tconc - diff) / tconc
    for i in range(NBCONC):
        conc[i] = conc[i] * rdiff
    if rot <= f32(0.01):
        return sscmes, 0.0
    sscmes = sscmes - tdiff
    diff = (sscmes - obs2) * timedr * 0.574 * rot / 400
    return sscmes - diff, tdiff + diff


def cohesive(conc, bed, timedr, ustcws, d, rhow, docompact=0):
    """One step; returns tau0eff, edrate, zs, tconc."""
    zs, emass, dmass = 0.0, 0.0, 0.0
    nbed = bed.nbed()
    tconc1 = total(conc)
    tau0 = rhow * (ustcws * ustcws)
    tau0 = tau0 * math.exp(CDRAGRED * tconc1)
    maxemass = d * (-0.6931470036506653) / CDRAGRED
    tau0eff = tau0  # no Ulva
    tau = bed.tau
    tauce = 0.0
    if tau0 > tau[1] or (tau0 == tau[1] and (nbed == 1 or tau0 >= tau[2])):
        emass, zs, tauce = eros1(nbed, bed, tau0, maxemass, timedr)
        nbed = bedero(nbed, bed, zs)
    if tconc1 == 0:
        tconc = 0.0
    else:
        tconc, dmass = depos(d, timedr, conc, tau0, rhow, tconc1)
        nbed, zs = beddep(nbed, bed, tau0, dmass, zs)
    if emass > 0:
        tconc = eros2(tauce, d, rhow, tau0, conc, emass)
    edrate = (emass - dmass) / timedr
    if docompact:
        zs = compact(bed, timedr, zs)
    return tau0eff, edrate, zs, tconc


# Free-form text of the output lines.

def ff_real(x):
    text = "%.9G" % abs(x)
    if "E" in text:
        mantissa, exponent = text.split("E")
        if "." not in mantissa:
            mantissa += "."
        text = mantissa + "E" + exponent[0] + exponent[1:].zfill(3)
    elif "." not in text:
        text += "."
    return ("-" if x < 0 else "") + text


def ff_int(n):
    return str(n)


def dat_header():
    names = "time Error Tau0eff TauCWS z dz edrate tconc nbconc".split()
    names += ["c%d" % i for i in range(1, 22)] + ["maxbed"]
    for column in ("z", "Te", "r"):
        names += ["%s%d" % (column, i) for i in range(1, 21)]
    return "\t".join(names + ["SSCmeasured"])


MAX_NOTES = 100


def txt_text(log, code_lines, notes):
    """The .txt text: the parameter-file log, then the code lines and the
    reader's notes in reading order.

    code_lines: (input line number, text); notes: (first input line, last
    input line, text). A note comes before the code line of the data line
    whose reading made it: the lines of a read are its own and those before
    it. Past MAX_NOTES notes one closing line counts the input lines of the
    rest."""
    merged = sorted([(first, 0, text) for first, _, text in notes[:MAX_NOTES]] +
                    [(number, 1, text) for number, text in code_lines],
                    key=lambda entry: entry[:2])
    text = log + "".join(entry[2] + "\n" for entry in merged)
    rest = sum(last - first + 1 for first, last, _ in notes[MAX_NOTES:])
    if rest:
        text += "... and %d more input lines passed over or joined.\n" % rest
    return text


def stress_run(mode, title, first, lines, docompact=0, log="", notes=()):
    """The .tab, .dat and .txt texts of a run.

    first: dict with d, salin, temp, conc (21 values), bed (rows of z, tau, rho).
    lines: (input line number, dt, taucws, sscmes, obs2, rot) of every data line read.
    docompact: the switch as a parameter file sets it; log: that file's log;
    notes: the reader's notes, (first line, last line, text)."""
    d = first["d"]
    rhow, visc = densvisc(first["temp"], first["salin"])
    conc = list(first["conc"])
    bed = Bed(first["bed"])
    tconc = total(conc)
    tau0eff = 0.0
    time, zbed = 0, 0.0
    tdiff = 0.0
    tab, txt = [], []

    def line(t, err, taucws, zs, edrate, sscmes):
        if err:
            return "\t".join([ff_real(0.0), ff_int(err)] + [ff_real(0.0)] * 90)
        values = [ff_int(t), ff_int(0), ff_real(tau0eff), ff_real(taucws), ff_real(zbed),
                  ff_real(zs), ff_real(edrate), ff_real(tconc), ff_int(21)]
        values += [ff_real(c) for c in conc] + [ff_int(MAXBED)]
        values += [ff_real(v) for v in bed.values()] + [ff_real(sscmes)]
        return "\t".join(values)

    first_pass = True
    for number, dt, taucws, sscmes, obs2, rot in lines:
        codes = []
        if dt <= 0 or (dt > 60 and dt % 60 != 0):
            codes.append(20)
        if taucws < 0:
            codes.append(21)
        if mode == 14:
            if sscmes < 0 or obs2 > 100:
                codes.append(22)
            if obs2 < 0 or obs2 > 100:
                codes.append(23)
            if rot < 0:
                codes.append(24)
        shown_sscmes = sscmes if mode in (12, 14) else 0.0
        err = codes[0] if codes else 0
        if codes:
            txt.append((number, "Input line %d: error/warning codes %s"
                        % (number, " ".join(map(str, codes)))))
        if first_pass:
            tab.append(line(0, err, 0.0, 0.0, 0.0, shown_sscmes))
            first_pass = False
        if err:
            nbstep, timedr = 1, 0.0
        elif dt <= 60 or mode == 11:
            nbstep, timedr = 1, float(dt)
        else:
            nbstep, timedr = dt // 60, 60.0
        for _ in range(nbstep):
            time = int(time + timedr)
            zs = edrate = 0.0
            # Each sub-step corrects the measured value as read.
            substep_sscmes = shown_sscmes
            if not err:
                ustcws = (taucws / rhow) ** 0.5
                tau0eff, edrate, zs, tconc = cohesive(conc, bed, timedr, ustcws, d, rhow,
                                                      docompact)
                if mode == 14:
                    substep_sscmes, tdiff = gyrodiff(tconc, conc, timedr, shown_sscmes, obs2, rot,
                                                     tdiff)
                zbed = zbed - zs
            tab.append(line(time, err, taucws, zs, edrate, substep_sscmes))
    tab_text = "".join(l + "\n" for l in tab)
    title = title[:80].rstrip(" ") or " "
    if mode == 14:
        title = (title.replace("\t", " ").rstrip(" ") or " ")
        title = (title + " (corrected for diffusion from Gyroflume)")[:80].rstrip(" ")
    dat_text = title + "\n" + dat_header() + "\n" + tab_text
    return tab_text, dat_text, txt_text(log, txt, list(notes))
