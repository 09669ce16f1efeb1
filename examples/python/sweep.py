#!/usr/bin/env python3
"""A parameter sweep on a Dask cluster: each worker runs the flume experiment
with one erosion rate scale E0 (kg/m2/s) by lumora.run, RKERO at the value of
the synthetic measurements (4.5), and sends back how far its modelled
concentration is from the measured one: the best E0 is near the 8e-6 they
were made with.

Usage: sweep.py [WORKERS]   (default 4 worker processes on this machine)"""
import pathlib
import sys

import numpy as np
import pandas as pd

import lumora

FLUME = pathlib.Path(__file__).resolve().parents[1] / "flume" / "flume.in"
E0_VALUES = np.linspace(2e-6, 2e-5, 10)
RKERO = 4.5


def misfit(e0, input=FLUME):
    """The root-mean-square difference (kg/m3) between the modelled and the
    measured concentration of a run with E0 = e0, and the bed's final
    elevation (m)."""
    table = lumora.run(input, {"E0": float(e0), "RKERO": RKERO}).table
    lines = table[(table["Error"] == 0) & (table["SSCmeasured"] > 0)]
    rms = float(np.sqrt(np.mean((lines["tconc"] - lines["SSCmeasured"]) ** 2)))
    return {"E0": float(e0), "rms": rms, "z_end": float(table["z"].iloc[-1])}


def sweep(values=E0_VALUES, client=None, input=FLUME):
    """The misfit of every value, on the cluster of client, or here one after
    another without one."""
    if client is None:
        rows = [misfit(v, input) for v in values]
    else:
        rows = client.gather(client.map(misfit, list(values), input=input, pure=False))
    return pd.DataFrame(rows)


def main(workers=4):
    from dask.distributed import Client, LocalCluster

    # The dashboard on this machine alone (an address of ":0" would open it to
    # every interface).
    with LocalCluster(n_workers=int(workers), threads_per_worker=1,
                      dashboard_address="127.0.0.1:0") as cluster, Client(cluster) as client:
        table = sweep(client=client)
    print(table.to_string(index=False))
    best = table.loc[table["rms"].idxmin()]
    print(f"best E0 = {best['E0']:.3g} kg/m2/s (rms {best['rms']:.3g} kg/m3)")


if __name__ == "__main__":
    main(*sys.argv[1:])
