#!/usr/bin/env python3
"""A coupling loop through the Basic Model Interface: a small tidal model of
its own (a semi-diurnal current over a flat, its bed stress by a quadratic
drag law) drives Lumora's bed shear stress every minute, and reads back the
suspended concentration and the bed level.

Lumora needs no input file here: its configuration gives the first line (the
water, the suspension and the mud bed) and the length of the run, and every
value of the forcing comes from set_value.

Usage: couple.py [FOLDER]   (writes couple.toml there; default a temporary folder)"""
import math
import pathlib
import sys
import tempfile

import numpy as np

import lumora

CONFIG = """\
# Two tides over a soft mud bed, driven step by step by couple.py.
mode = 10
depth = 2.5                 # m
salinity = 30.0
temperature = 12.0          # degrees C
concentrations = [0, 0, 0, 0, 0.02, 0.03, 0.02]   # kg/m3, classes 1 to 7 (the rest 0)
bed = [[0.0,  0.12, 180.0],  # depth (m), critical erosion stress (Pa), dry density (kg/m3)
       [0.005, 0.2, 250.0],
       [0.02, 0.4, 350.0],
       [0.1,  0.8, 450.0]]
end_time = 89400            # s: two tides of 12 h 25 min
time_step = 60              # s
"""

TAU = "sea_bottom_water__magnitude_of_shear_stress"
TCONC = "sea_water_sediment~suspended__mass_concentration"
ELEVATION = "sea_bottom_surface__elevation"

TIDE = 44700.0      # s, the semi-diurnal period
CURRENT = 0.6       # m/s, the peak current
DRAG = 0.0025       # quadratic drag coefficient
RHO_WATER = 1025.0  # kg/m3


def bed_stress(time):
    """The tidal model: the bed shear stress (Pa) at time (s)."""
    speed = CURRENT * math.sin(2.0 * math.pi * time / TIDE)
    return RHO_WATER * DRAG * speed * speed


def couple(folder):
    """Runs the coupled model in folder; every hour's time (s), stress (Pa),
    concentration (kg/m3) and bed level (m), as rows of a numpy array."""
    config = pathlib.Path(folder) / "couple.toml"
    config.write_text(CONFIG)
    model = lumora.Bmi()
    model.initialize(config)
    tconc, level = np.empty(1), np.empty(1)
    rows = []
    while model.get_current_time() < model.get_end_time():
        time = model.get_current_time()
        stress = bed_stress(time + model.get_time_step() / 2)  # at the middle of the step
        model.set_value(TAU, np.array([stress]))
        model.update()
        if model.get_current_time() % 3600 == 0:
            model.get_value(TCONC, tconc)
            model.get_value(ELEVATION, level)
            rows.append((model.get_current_time(), stress, tconc[0], level[0]))
    model.finalize()
    return np.array(rows)


def main(folder=None):
    with tempfile.TemporaryDirectory() as scratch:
        rows = couple(folder or scratch)
    print(f"{'time (h)':>8} {'stress (Pa)':>11} {'tconc (kg/m3)':>13} {'bed level (mm)':>14}")
    for time, stress, tconc, level in rows:
        print(f"{time / 3600:8.0f} {stress:11.4f} {tconc:13.5f} {level * 1000:14.4f}")
    return rows


if __name__ == "__main__":
    main(*sys.argv[1:])
