#!/usr/bin/env python3
"""Peak memory of lumora-fit against the number of runs: studies of the flume
(E0 and RKERO, no polish) of each size, each in a fresh folder, and the
growth of the peak resident set per run between consecutive sizes (what
memory_check.cpp's estimate per run stands for).

    fit_memory.py LUMORA_FIT [--runs 100000 300000] [--threads 4] [--method lhs]

`--runs` is the study's method.runs: for sobol the base samples (powers of
two), each k + 2 = 4 runs.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FLUME = os.path.join(HERE, "..", "examples", "flume", "flume.in")
STUDY = """out = "flume"
[[experiment]]
input = "flume.in"
[parameters]
E0 = {{ min = 1e-6, max = 1e-4, scale = "log" }}
RKERO = {{ min = 3, max = 9 }}
[method]
name = "{method}"
runs = {runs}
seed = 1
"""


def peak(program, method, runs, threads):
    """Seconds and peak resident bytes of one fresh study of method.runs = `runs`."""
    folder = tempfile.mkdtemp(prefix="fit_memory_")
    try:
        shutil.copy(FLUME, folder)
        with open(os.path.join(folder, "study.toml"), "w") as f:
            f.write(STUDY.format(method=method, runs=runs))
        start = time.monotonic()
        child = subprocess.Popen([program, "study.toml", "--quiet", "--threads", str(threads)],
                                 cwd=folder, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)  # the rusage of this child alone
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"{program} failed on {runs} runs")
        return time.monotonic() - start, usage.ru_maxrss * 1024  # Linux gives KiB
    finally:
        shutil.rmtree(folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, nargs="+", default=[100000, 300000])
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--method", choices=["lhs", "sobol"], default="lhs")
    args = parser.parse_args()
    per = 4 if args.method == "sobol" else 1  # model runs per method.runs
    print("runs\tseconds\tpeak MB\tbytes per run since the size before")
    before = None
    for size in sorted(args.runs):
        runs = size * per
        seconds, rss = peak(os.path.abspath(args.program), args.method, size, args.threads)
        growth = "" if before is None else f"{(rss - before[1]) / (runs - before[0]):.0f}"
        print(f"{runs}\t{seconds:.1f}\t{rss / 1e6:.1f}\t{growth}", flush=True)
        before = (runs, rss)


if __name__ == "__main__":
    main()
