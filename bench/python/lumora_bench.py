#!/usr/bin/env python3
"""What the Python package costs, on the bundled 2,000-line flume experiment:
a run in the engine alone, lumora.run with its DataFrames, the Dataset, the
files, runs on threads against one after another, and a BMI update.

Usage: PYTHONPATH=build/release/python lumora_bench.py   (best of 5 rounds each)"""
import concurrent.futures
import os
import pathlib
import tempfile
import time

import numpy as np

import lumora
from lumora import _lumora

FLUME = pathlib.Path(__file__).resolve().parents[2] / "examples" / "flume" / "flume.in"


def best(call, count, rounds=5):
    """The least seconds per call over rounds of count calls."""
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(count):
            call()
        times.append((time.perf_counter() - start) / count)
    return min(times)


def parameters(e0):
    p = lumora.Parameters()
    p.set("E0", e0)
    return p


def main():
    case = lumora.Case.from_file(FLUME)
    defaults = lumora.Parameters()
    result = lumora.run(case)
    print(f"engine run           {1e3 * best(lambda: _lumora._run(case, defaults), 50):8.2f} ms")
    print(f"lumora.run           {1e3 * best(lambda: lumora.run(case), 50):8.2f} ms")
    print(f"Result.to_xarray     {1e3 * best(result.to_xarray, 20):8.2f} ms")
    with tempfile.TemporaryDirectory() as folder:
        base = os.path.join(folder, "flume")
        print(f"Result.write         {1e3 * best(lambda: result.write(base), 20):8.2f} ms")

        config = pathlib.Path(folder) / "run.toml"
        config.write_text(f'input = "{FLUME}"\n')
        bmi = lumora.Bmi()
        value = np.empty(1)

        def whole_run_by_bmi():
            bmi.initialize(config)
            while bmi.get_current_time() < bmi.get_end_time():
                bmi.update()
                bmi.get_value("sea_water_sediment~suspended__mass_concentration", value)

        per_update = best(whole_run_by_bmi, 3) / (len(result.table) - 1)
        print(f"BMI update+get_value {1e6 * per_update:8.2f} us")

    values = [1e-5 * (1 + i / 10) for i in range(32)]
    runs = [parameters(v) for v in values]
    serial = best(lambda: [_lumora._run(case, p) for p in runs], 1)
    for threads in (2, 4, 8):
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            together = best(lambda: list(pool.map(lambda p: _lumora._run(case, p), runs)), 1)
        print(f"32 runs on {threads} threads {serial / together:5.1f} times as fast as in turn")


if __name__ == "__main__":
    main()
