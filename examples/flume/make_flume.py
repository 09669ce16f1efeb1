#!/usr/bin/env python3
"""Writes flume.in: a flume experiment with synthetic measurements.

Usage: make_flume.py LUMORA [OUTPUT]   (OUTPUT default: flume.in beside this script)

The bed shear stress is stepped up by 0.05 Pa every 100 minutes, from 0.05 to
1.0 Pa, in 2,000 one-minute lines (MODE 12). The measured concentration of
each line is what a run with the parameters of synthetic.cst computes for the
end of that minute, times (1 + 0.03 g), g drawn from a standard normal
distribution seeded with SEED: a fit of E0 and RKERO to these measurements
should find about the values of synthetic.cst, not the defaults.

The same program and seed give the same file, byte for byte."""
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = 14
NOISE = 0.03  # relative standard deviation of the measurements
MINUTES_PER_STEP = 100
STEPS = 20
STRESS_STEP = 0.05  # Pa

TITLE = ("Flume: stress steps of 0.05 Pa every 100 min to 1 Pa, synthetic SSC (MODE 12)")
# Water 0.3 m deep, no sediment in suspension, a bed whose critical stress
# grows from 0.2 Pa at the surface to 1.5 Pa at 100 mm.
FIRST = ("12  0.3  30.  15.  " + "  ".join(["0."] * 21) +
         "  4  0.0  0.005  0.03  0.1  0.2  0.4  0.8  1.5  200.  300.  400.  450.")


def stresses():
    for step in range(1, STEPS + 1):
        for _ in range(MINUTES_PER_STEP):
            yield STRESS_STEP * step


def input_text(measured):
    lines = [TITLE,
             "MODE depth salinity temperature, c1..c21, NBED, depths, critical stresses,"
             " dry densities",
             FIRST,
             "DT(s)  TAUCWS(Pa)  SSCmeasured(kg/m3)"]
    for tau, ssc in zip(stresses(), measured):
        lines.append("60  %.2f  %.6g" % (tau, ssc))
    return "\n".join(lines) + "\n"


def modelled_tconc(lumora, folder):
    """tconc at the end of each line, from a run with synthetic.cst."""
    with open(os.path.join(folder, "truth.in"), "w") as f:
        f.write(input_text([0.0] * (STEPS * MINUTES_PER_STEP)))
    subprocess.run([lumora, "truth.in", "truth", os.path.join(HERE, "synthetic.cst")],
                   cwd=folder, check=True)
    with open(os.path.join(folder, "truth.dat")) as f:
        rows = [line.rstrip("\n").split("\t") for line in f]
    column = rows[1].index("tconc")
    return [float(row[column]) for row in rows[3:]]  # after the initial line


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.split("\n\n")[1])
    lumora = os.path.abspath(sys.argv[1])
    output = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, "flume.in")
    with tempfile.TemporaryDirectory() as folder:
        tconc = modelled_tconc(lumora, folder)
    rng = random.Random(SEED)
    measured = [c * (1.0 + NOISE * rng.gauss(0.0, 1.0)) for c in tconc]
    with open(output, "w") as f:
        f.write(input_text(measured))


if __name__ == "__main__":
    main()
