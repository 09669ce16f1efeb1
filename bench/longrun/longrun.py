#!/usr/bin/env python3
"""Whole-run benchmark: a year of MODE 10 and a month of MODE 7, each timed against the floor of
copying its own .tab and .dat files with cp.

Usage: longrun.py LUMORA_BINARY [--repeat N] [--workdir DIR]
Prints, per input: the run's wall time, the copy's wall time, their ratio, the output bytes and
the run's peak resident memory; medians over N repetitions (the machine is shared and noisy).
"""
import argparse
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def year_mode10(path):
    """Hourly lines of a tidal bed stress of 0 to 1 Pa with spring-neap modulation, over a bed of
    four layers: erosion on every flood and ebb, deposition at every slack, and enough deposits on
    an older surface that the table fills and rows are removed."""
    conc = ["0."] * 21
    conc[4], conc[5], conc[6] = "0.05", "0.08", "0.05"
    first = ["10", "3.0", "32.", "10."] + conc + [
        "4", "0.0", "0.002", "0.01", "0.05",
        "0.15", "0.3", "0.6", "1.2",
        "150.", "250.", "350.", "450."]
    tide = 12.42 * 3600.0
    spring_neap = 14.77 * 86400.0
    with open(path, "w") as f:
        f.write("One year of hourly tidal bed stress (benchmark input)\n")
        f.write("  ".join(first) + "\n")
        for hour in range(365 * 24):
            t = hour * 3600.0
            amplitude = 0.7 + 0.3 * math.cos(2.0 * math.pi * t / spring_neap)
            tau = amplitude * abs(math.sin(2.0 * math.pi * t / tide))
            f.write(f"3600  {tau:.4f}\n")


def month_mode7(path):
    """Hourly lines of tidal current with a wind-wave field that comes and goes."""
    conc = ["0."] * 21
    conc[5] = "0.05"
    first = ["7", "4.0", "32.", "10."] + conc + [
        "3", "0.0", "0.01", "0.05", "0.2", "0.5", "1.0", "200.", "300.", "400."]
    tide = 12.42 * 3600.0
    with open(path, "w") as f:
        f.write("One month of hourly current and waves (benchmark input)\n")
        f.write("  ".join(first) + "\n")
        for hour in range(30 * 24):
            t = hour * 3600.0
            phase = math.sin(2.0 * math.pi * t / tide)
            depth = 4.0 + 1.5 * math.cos(2.0 * math.pi * t / tide)
            uz = 0.05 + 0.6 * abs(phase)
            cdir = 45.0 if phase >= 0 else 225.0
            storm = max(0.0, math.sin(2.0 * math.pi * t / (5.3 * 86400.0)))
            ht = 0.8 * storm
            per = 4.0 + 3.0 * storm if ht > 0 else 0.0
            f.write(f"3600 7 {depth:.3f} {uz:.3f} 1.0 {cdir:.1f} {ht:.3f} {per:.2f} 200. "
                    f"0.00005 0. 0. 0. 2650. 32. 10. 60. 0.\n")


def timed(argv, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed ({proc.returncode}): {proc.stdout.decode(errors='replace')}")
    return wall, after.ru_maxrss, before.ru_maxrss


def peak_rss_kib(argv, cwd):
    """Peak resident memory of one run, read with /usr/bin/time -v (getrusage over all children
    only ever rises, so it cannot tell one child's peak after a larger one)."""
    proc = subprocess.run(["/usr/bin/time", "-v"] + argv, cwd=cwd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    for line in proc.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1])
    return -1


def bench(name, binary, make_input, repeat, workdir):
    run_dir = os.path.join(workdir, name)
    copy_dir = os.path.join(workdir, name + "-copy")
    os.makedirs(run_dir, exist_ok=True)
    os.makedirs(copy_dir, exist_ok=True)
    make_input(os.path.join(run_dir, name + ".in"))
    outputs = [os.path.join(run_dir, name + ext) for ext in (".tab", ".dat")]
    runs, copies = [], []
    for _ in range(repeat):
        # Both write new files: the run's outputs of the last round go first, as
        # the copy's do (replacing a file costs its truncation as well).
        for ext in (".tab", ".dat", ".txt", ".da1", ".da2"):
            old = os.path.join(run_dir, name + ext)
            if os.path.exists(old):
                os.remove(old)
        # Each timed command starts with no writeback pending from the one
        # before, so that neither pays for the other's dirty pages.
        os.sync()
        wall, _, _ = timed([binary, name + ".in"], run_dir)
        runs.append(wall)
        for target in os.listdir(copy_dir):
            os.remove(os.path.join(copy_dir, target))
        os.sync()
        copy_wall, _, _ = timed(["cp"] + outputs + [copy_dir], workdir)
        copies.append(copy_wall)
    size = sum(os.path.getsize(p) for p in outputs)
    rss = peak_rss_kib([binary, name + ".in"], run_dir)
    run_median = statistics.median(runs)
    copy_median = statistics.median(copies)
    print(f"{name:8s} run {run_median:8.3f} s   cp {copy_median:8.3f} s   "
          f"ratio {run_median / copy_median:6.2f}   output {size / 1e6:9.1f} MB   "
          f"peak RSS {rss / 1024:6.1f} MiB")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--workdir")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    workdir = args.workdir or tempfile.mkdtemp(prefix="lumora-longrun-")
    try:
        print(f"medians of {args.repeat} runs, in {workdir}")
        bench("year10", binary, year_mode10, args.repeat, workdir)
        bench("month7", binary, month_mode7, args.repeat, workdir)
    finally:
        if not args.workdir:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
