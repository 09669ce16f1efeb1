"""The Python examples: the flume plot and its NetCDF file, the sweep on a
Dask LocalCluster, which equals the same sweep one run after another, and the
coupling loop, which equals a file of the stresses it set."""

import importlib
import os
import subprocess
import sys

import netCDF4
import numpy as np
import pandas as pd

import lumora
from conftest import SOURCE

EXAMPLES_PYTHON = SOURCE / "examples" / "python"


def _example(name, monkeypatch):
    # On sys.path for the test's length: the worker processes of a cluster
    # start with the path of this one, and import the example's module by name.
    monkeypatch.syspath_prepend(str(EXAMPLES_PYTHON))
    return importlib.import_module(name)


def test_the_flume_example_draws_and_keeps_the_run(folder, monkeypatch):
    result = _example("flume", monkeypatch).main(folder)
    assert (folder / "flume.png").read_bytes().startswith(b"\x89PNG")
    with netCDF4.Dataset(folder / "flume.nc") as nc:
        measured = nc.variables["SSCmeasured"][:]
        simulated = result.table[result.table["Error"] == 0]
        np.testing.assert_array_equal(measured, simulated["SSCmeasured"].to_numpy())
        assert nc.title == result.title
        assert len(measured) == 2001  # the initial line and 2000 minutes


def test_the_sweep_on_a_local_cluster_equals_the_serial_sweep(monkeypatch):
    from dask.distributed import Client, LocalCluster

    sweep = _example("sweep", monkeypatch)
    values = sweep.E0_VALUES[::3]
    with LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        clustered = sweep.sweep(values, client=client)
        workers = set(client.run(os.getpid).values())
    serial = sweep.sweep(values)
    pd.testing.assert_frame_equal(clustered, serial, check_exact=True)
    assert len(workers) == 3 and os.getpid() not in workers
    assert clustered["rms"].nunique() == len(values)
    assert lumora.run(sweep.FLUME).table.shape[1] == 92


def test_the_coupling_example_as_written(folder):
    done = subprocess.run([sys.executable, str(EXAMPLES_PYTHON / "couple.py"), str(folder)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].split()[:2] == ["time", "(h)"] and len(lines) == 1 + 24
    assert (folder / "couple.toml").is_file()


def test_the_coupled_run_equals_a_file_of_its_stresses(folder, monkeypatch):
    couple = _example("couple", monkeypatch)
    rows = couple.couple(folder)
    conc = [0, 0, 0, 0, 0.02, 0.03, 0.02] + [0] * 14
    bed = [(0.0, 0.12, 180.0), (0.005, 0.2, 250.0), (0.02, 0.4, 350.0), (0.1, 0.8, 450.0)]
    text = "Two tides, as a file\n10 2.5 30.0 12.0 " + " ".join(map(repr, conc)) + " 4 "
    text += " ".join(repr(row[k]) for k in range(3) for row in bed) + "\n"
    text += "".join(f"60 {couple.bed_stress(t + 30.0)!r}\n" for t in range(0, 89400, 60))
    table = lumora.run(lumora.Case.from_text(text)).table.set_index("time")
    hourly = table.loc[rows[:, 0]]
    np.testing.assert_array_equal(rows[:, 1], hourly["TauCWS"])
    np.testing.assert_array_equal(rows[:, 2], hourly["tconc"])
    np.testing.assert_array_equal(rows[:, 3], hourly["z"])
