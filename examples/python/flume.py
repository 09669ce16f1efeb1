#!/usr/bin/env python3
"""Runs the bundled flume experiment, draws the modelled against the measured
concentration, and keeps the run in NetCDF.

Usage: flume.py [OUTPUT_FOLDER]   (default: the current folder)
Writes flume.png and flume.nc there."""
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # files only, no window
import matplotlib.pyplot as plt

import lumora

FLUME = pathlib.Path(__file__).resolve().parents[1] / "flume"


def main(folder="."):
    folder = pathlib.Path(folder)
    result = lumora.run(FLUME / "flume.in", FLUME / "synthetic.cst")
    run = result.to_xarray()
    hours = run["time"] / 3600

    figure, axes = plt.subplots(figsize=(8, 4))
    axes.plot(hours, run["tconc"], label="modelled")
    measured = run["SSCmeasured"] > 0
    axes.plot(hours[measured], run["SSCmeasured"][measured], ".", markersize=2, label="measured")
    axes.set_xlabel("time (h)")
    axes.set_ylabel("suspended concentration (kg m-3)")
    axes.set_title(result.title, fontsize="small")
    axes.legend()
    figure.savefig(folder / "flume.png", dpi=120, bbox_inches="tight")
    plt.close(figure)

    run.to_netcdf(folder / "flume.nc")
    return result


if __name__ == "__main__":
    main(*sys.argv[1:])
