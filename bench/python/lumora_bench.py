#!/usr/bin/env python3
"""What the Python package costs, on the bundled 2,000-line flume experiment:
a run in the engine alone, lumora.run with its DataFrames, the Dataset, the
files, runs on threads against one after another (the engine alone and
lumora.run), a BMI update, and how soon Ctrl-C stops a long run.

Usage: PYTHONPATH=build/release/python lumora_bench.py   (best of 5 rounds each)"""
import concurrent.futures
import os
import pathlib
import signal
import tempfile
import threading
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

    # Runs on threads against the same runs in turn: the engine alone, and
    # lumora.run with its table framed, which should scale nearly as well.
    values = [1e-5 * (1 + i / 100) for i in range(200)]
    runs = [parameters(v) for v in values]
    ways = {"engine": lambda p: _lumora._run(case, p),
            "lumora.run": lambda p: lumora.run(case, p),
            "lumora.run and .table": lambda p: lumora.run(case, p).table}
    # One thread of a pool is the baseline: the interpreter's main thread
    # allocates from another heap, which gives back its memory more eagerly.
    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        serial = {name: best(lambda: list(pool.map(way, runs)), 1) for name, way in ways.items()}
    for name in ways:
        print(f"{name:21} on 1 thread {len(runs) / serial[name]:6.0f} runs/s")
    for threads in (4, 10):
        speedup = {}
        with concurrent.futures.ThreadPoolExecutor(threads) as pool:
            for name, way in ways.items():
                speedup[name] = serial[name] / best(lambda: list(pool.map(way, runs)), 1)
        for name in ways:
            print(f"{len(runs)} runs on {threads:2} threads: {name:21} {speedup[name]:4.1f} times "
                  f"as fast as in turn ({speedup[name] / speedup['engine']:.2f} of the engine's "
                  "scaling)")
    print(f"Ctrl-C to KeyboardInterrupt in a long lumora.run {1e3 * interrupt_delay():6.2f} ms "
          "(the most of 10)")


def interrupt_delay():
    """The longest time from SIGINT to KeyboardInterrupt in a long run on the
    main thread, over 10 tries."""
    # A stress run of 30 million sub-steps, on a bed of three rows.
    first = "Ctrl-C\n10 2.0 30. 10." + " 0." * 21 + " 3 0. 0.01 0.05 0.2 0.4 0.8 150. 200. 300.\n"
    long_case = lumora.Case.from_text(first + "6000000 0.3\n" * 300)
    delays = []
    for _ in range(10):
        sent = []
        timer = threading.Timer(0.05, lambda: (sent.append(time.perf_counter()),
                                               os.kill(os.getpid(), signal.SIGINT)))
        timer.start()
        try:
            lumora.run(long_case, every=1_000_000)
        except KeyboardInterrupt:
            delays.append(time.perf_counter() - sent[0])
        timer.join()
    return max(delays)


if __name__ == "__main__":
    main()
