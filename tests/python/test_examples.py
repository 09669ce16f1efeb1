"""The Python examples: the flume plot and its NetCDF file, and the sweep on a
Dask LocalCluster, which equals the same sweep one run after another."""

import importlib
import os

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
                      dashboard_address=":0") as cluster, Client(cluster) as client:
        clustered = sweep.sweep(values, client=client)
        workers = set(client.run(os.getpid).values())
    serial = sweep.sweep(values)
    pd.testing.assert_frame_equal(clustered, serial, check_exact=True)
    assert len(workers) == 3 and os.getpid() not in workers
    assert clustered["rms"].nunique() == len(values)
    assert lumora.run(sweep.FLUME).table.shape[1] == 92
