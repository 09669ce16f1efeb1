#!/usr/bin/env python3
"""Writes the long end-to-end cases: runs of a few thousand output lines, long
enough that the output files are written in many pieces.

Usage: make_long_cases.py LUMORA_BINARY

The inputs are made here; the expected files are what LUMORA_BINARY writes for
them. They were made once with the build of the day and committed, so that the
cases pin those exact bytes for every later build of the output files."""
import math
import os
import shutil
import subprocess
import sys

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cases")


def long_mode10(path):
    """Thirty-five hours of a fast tide (one hour long) in steps of one and two
    minutes over a bed of eighteen layers: erosion on each flood and ebb,
    deposition at each slack, deposits that fill the bed table so that rows
    are merged, and now and then a rejected line."""
    conc = ["0."] * 21
    conc[4], conc[5], conc[6] = "0.05", "0.08", "0.05"
    rows = 18
    depths = [0.0] + [0.002 * 1.5 ** i for i in range(rows - 1)]
    stresses = [0.15 + 0.08 * i for i in range(rows)]
    densities = [150.0 + 25.0 * i for i in range(rows)]
    first = (["10", "3.0", "32.", "10."] + conc + [str(rows)] + [f"{x:.5g}" for x in depths] +
             [f"{x:.4g}" for x in stresses] + [f"{x:.4g}" for x in densities])
    tide = 3600.0
    with open(path, "w") as f:
        f.write("Thirty-five hours of a fast tide over a layered bed (long run)\n")
        f.write("  ".join(first) + "\n")
        t = 0.0
        for n in range(2000):
            if n % 397 == 250:
                f.write("60  -0.5\n")  # a negative stress: rejected
                continue
            dt = 120 if n % 20 == 3 else 60
            amplitude = 0.25 + 0.15 * math.cos(2.0 * math.pi * t / (7 * tide))
            tau = amplitude * abs(math.sin(2.0 * math.pi * t / tide))
            f.write(f"{dt}  {tau:.4f}\n")
            t += dt


def long_mode7(path):
    """Seven hours of current and waves in steps of one and two minutes, with a
    rejected line now and then."""
    conc = ["0."] * 21
    conc[5] = "0.05"
    first = ["7", "4.0", "32.", "10."] + conc + [
        "3", "0.0", "0.01", "0.05", "0.2", "0.5", "1.0", "200.", "300.", "400."]
    tide = 12.42 * 3600.0
    with open(path, "w") as f:
        f.write("Seven hours of current and waves in short steps (long run)\n")
        f.write("  ".join(first) + "\n")
        t = 0.0
        for n in range(300):
            if n % 131 == 100:
                f.write("60 7 4.0 0.3 1.0 45.0 0.5 6.0 400. "
                        "0.00005 0. 0. 0. 2650. 32. 10. 60. 0.\n")  # wave direction: rejected
                continue
            dt = 60 * (1 + n % 2)
            phase = math.sin(2.0 * math.pi * t / tide)
            depth = 4.0 + 1.5 * math.cos(2.0 * math.pi * t / tide)
            uz = 0.05 + 0.6 * abs(phase)
            cdir = 45.0 if phase >= 0 else 225.0
            storm = max(0.0, math.sin(2.0 * math.pi * t / (5.0 * 3600.0)))
            ht = 0.8 * storm
            per = 4.0 + 3.0 * storm if ht > 0 else 0.0
            f.write(f"{dt} 7 {depth:.3f} {uz:.3f} 1.0 {cdir:.1f} {ht:.3f} {per:.2f} 200. "
                    f"0.00005 0. 0. 0. 2650. 32. 10. 60. 0.\n")
            t += dt


def write_case(binary, name, input_name, make_input):
    folder = os.path.join(CASES, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "input"))
    make_input(os.path.join(folder, "input", input_name))
    with open(os.path.join(folder, "args"), "w") as f:
        f.write(input_name + "\n")
    run = os.path.join(folder, "run")
    shutil.copytree(os.path.join(folder, "input"), run)
    result = subprocess.run([binary, input_name], cwd=run, capture_output=True)
    with open(os.path.join(folder, "console"), "wb") as f:
        f.write(result.stdout)
    with open(os.path.join(folder, "status"), "w") as f:
        f.write(f"{result.returncode}\n")
    os.remove(os.path.join(run, input_name))
    os.rename(run, os.path.join(folder, "expected"))


def main():
    binary = os.path.abspath(sys.argv[1])
    write_case(binary, "long_mode10_run", "fasttide.in", long_mode10)
    write_case(binary, "long_mode7_run", "waves.in", long_mode7)


if __name__ == "__main__":
    main()
