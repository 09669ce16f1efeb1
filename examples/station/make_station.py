#!/usr/bin/env python3
"""Writes the two files of the station quick start: stress.csv and ssc.csv.

Usage: make_station.py [FOLDER]   (default: the folder of this script)
Needs the lumora Python module (build/release/python on PYTHONPATH).

Both are synthetic. stress.csv holds three days of bed shear stress every 15
minutes, as a station would log it: a semi-diurnal tide (period 12.42 h)
whose current squared gives a stress of up to 0.6 Pa, time stamps in UTC from
2026-03-01T00:00:00Z, the last row only marking the end. ssc.csv holds the
suspended concentration in mg/L every 30 minutes, 5 minutes after the stress
rows, as an optical sensor would: the total concentration of a run of those
stresses with E0 = 2e-5 and RKERO = 5 (the other parameters at their
defaults), on the bed of the quick start, times (1 + 0.05 g), g drawn from a
standard normal distribution seeded with SEED; every 17th value is missing
(empty) and every 23rd is NA. A fit of E0 and RKERO should find about those
values. The same module and seed give the same files, byte for byte."""
import math
import os
import random
import sys

import numpy as np
import pandas as pd

import lumora

SEED = 26
NOISE = 0.05
START = pd.Timestamp("2026-03-01T00:00:00Z")
DAYS = 3
TIDE = 12.42 * 3600.0  # s
TRUE = {"E0": 2e-5, "RKERO": 5.0}
# The first lines of the quick start: 3 m of water, a bed of three rows.
FIRST = lumora.FirstLine(comment="Station S1, bed shear stress from 2026-03-01T00:00:00Z",
                         mode=10, d=3.0,
                         bed=[(0, 0.2, 150), (0.01, 0.4, 250), (0.05, 0.8, 400)])


def stress_table():
    times = pd.date_range(START, periods=DAYS * 96 + 1, freq="15min")
    seconds = (times - START).total_seconds().to_numpy()
    tau = [round(0.6 * math.sin(2 * math.pi * t / TIDE) ** 2, 3) for t in seconds]
    return pd.DataFrame({"time": times.strftime("%Y-%m-%dT%H:%M:%SZ"), "tau_Pa": tau})


def ssc_table(stress):
    frame = stress.assign(time=pd.to_datetime(stress["time"])).set_index("time")
    case = lumora.Case.from_frame(FIRST, frame.rename(columns={"tau_Pa": "taucws"}))
    table = lumora.run(case, TRUE).table
    model = table[table["Error"] == 0]
    times = pd.date_range(START + pd.Timedelta("5min"), periods=DAYS * 48 - 1, freq="30min")
    seconds = (times - START).total_seconds().to_numpy()
    tconc = np.interp(seconds, model["time"].to_numpy(float), model["tconc"].to_numpy())
    rng = random.Random(SEED)
    values = []
    for i, c in enumerate(tconc):
        noisy = c * 1000 * (1 + NOISE * rng.gauss(0, 1))  # mg/L
        values.append("" if i % 17 == 16 else "NA" if i % 23 == 22 else "%.1f" % noisy)
    return pd.DataFrame({"Date": times.strftime("%Y-%m-%dT%H:%M:%SZ"), "SSC_mg_l": values})


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    stress = stress_table()
    stress.to_csv(os.path.join(folder, "stress.csv"), index=False, lineterminator="\n")
    ssc_table(stress).to_csv(os.path.join(folder, "ssc.csv"), index=False, lineterminator="\n")


if __name__ == "__main__":
    main()
