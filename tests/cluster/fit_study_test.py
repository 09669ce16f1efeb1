"""A study of lumora-fit as a Slurm job array, in a one-node cluster of the
test's own: the scripts that `lumora-fit slurm` writes, submitted with the line
it prints, give the results of the same fit on one machine; a task cancelled
while it runs leaves the merge job naming its shard, and the printed resubmit
line then completes the study with the same results."""
import filecmp
import glob
import os
import shutil
import sqlite3
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LUMORA_FIT = os.path.abspath(os.environ.get(
    "LUMORA_FIT_BINARY", os.path.join(ROOT, "build/release/src/fit/lumora-fit")))
FLUME = os.path.abspath(os.path.join(ROOT, "examples", "flume", "flume.in"))
TASKS = 4

# Small: 16 Sobol runs of the bundled flume example and a short polish after the merge.
STUDY = """\
out = "flume"

[[experiment]]
input = "flume.in"

[parameters]
E0 = { min = 1e-6, max = 1e-4, scale = "log" }
RKERO = { min = 3, max = 9 }

[method]
name = "sobol"
runs = 4
seed = 1
polish = "sbplx"
polish_runs = 8
"""
RESULTS = ("flume.runs.tsv", "flume.best.cst", "flume.sensitivity.tsv", "flume.fit.svg")


def make_study(folder):
    os.mkdir(folder)
    shutil.copy(FLUME, folder)
    with open(os.path.join(folder, "fit.toml"), "w") as f:
        f.write(STUDY)
    return folder


def single_machine_fit(cluster, name):
    """The same study fitted by lumora-fit outside Slurm, in a folder of its own."""
    folder = make_study(cluster.path(name))
    subprocess.run([LUMORA_FIT, "fit.toml", "--quiet"], cwd=folder, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    return folder


def write_jobs(cluster, folder):
    """lumora-fit slurm's scripts for the study; the lines it prints: submit, resubmit."""
    r = cluster.run([LUMORA_FIT, "slurm", "fit.toml", "--array", str(TASKS), "--cpus", "1",
                     "--time", "00:10:00"], cwd=folder)
    lines = [line.strip() for line in r.stdout.splitlines() if line.startswith("  ")]
    assert len(lines) == 2, r.stdout
    return lines


def submit(cluster, folder, line):
    """Runs a printed line; the ids of the array and of the merge job it submitted."""
    before = set(cluster.job_ids())
    cluster.run(["bash", "-c", line], cwd=folder)
    array, merge = sorted(set(cluster.job_ids()) - before, key=int)
    return array, merge


def merge_result(cluster, folder, merge):
    """The merge job's state, exit code and log, once it has ended."""
    record, = cluster.wait_until_finished([merge], seconds=120)[merge]
    with open(os.path.join(folder, "flume.merge-%s.log" % merge)) as f:
        return record["JobState"], record["ExitCode"], f.read()


def runs(folder):
    with sqlite3.connect(os.path.join(folder, "flume.fit.sqlite")) as db:
        return db.execute("SELECT * FROM runs ORDER BY id").fetchall()


def assert_same_results(folder, reference):
    assert runs(folder) == runs(reference)
    assert len(runs(folder)) == 16 + 8
    for name in RESULTS:
        assert filecmp.cmp(os.path.join(folder, name), os.path.join(reference, name),
                           shallow=False), name


def test_the_study_as_a_job_array_gives_the_results_of_one_machine(slurm_cluster):
    folder = make_study(slurm_cluster.path("whole"))
    submit_line, _ = write_jobs(slurm_cluster, folder)
    array, merge = submit(slurm_cluster, folder, submit_line)

    state, code, log = merge_result(slurm_cluster, folder, merge)
    assert (state, code) == ("COMPLETED", "0:0"), log
    assert slurm_cluster.task_states(array) == {t: "COMPLETED" for t in range(1, TASKS + 1)}
    assert sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "*.sqlite"))) == [
        "flume.fit.sqlite"] + ["flume.shard-%d-of-%d.sqlite" % (t, TASKS)
                               for t in range(1, TASKS + 1)]
    assert_same_results(folder, single_machine_fit(slurm_cluster, "whole-reference"))


def test_a_cancelled_task_is_named_and_the_resubmit_line_completes_the_study(slurm_cluster):
    folder = make_study(slurm_cluster.path("cancelled"))
    submit_line, resubmit_line = write_jobs(slurm_cluster, folder)
    # Every task starts and waits at the gate: task 3 is cancelled while it runs.
    with slurm_cluster.gate_closed():
        array, merge = submit(slurm_cluster, folder, submit_line)
        slurm_cluster.wait_at_gate(array, 3)
        slurm_cluster.cancel(array, 3)
        slurm_cluster.wait_until(
            lambda: slurm_cluster.task_states(array).get(3) == "CANCELLED",
            "task 3 to be cancelled")

    assert merge_result(slurm_cluster, folder, merge) == (
        "FAILED", "1:0", "lumora-fit merge: shard 3 of %d is missing\n" % TASKS)
    assert slurm_cluster.task_states(array) == {1: "COMPLETED", 2: "COMPLETED",
                                                3: "CANCELLED", 4: "COMPLETED"}
    assert not os.path.exists(os.path.join(folder, "flume.fit.sqlite"))
    assert not os.path.exists(os.path.join(folder, "flume.runs.tsv"))

    # Task 3 alone, with a new merge job behind it, as the printed line says.
    assert "--array=I " in resubmit_line
    again, merge = submit(slurm_cluster, folder, resubmit_line.replace("--array=I ", "--array=3 "))
    state, code, log = merge_result(slurm_cluster, folder, merge)
    assert (state, code) == ("COMPLETED", "0:0"), log
    assert slurm_cluster.task_states(again) == {3: "COMPLETED"}
    assert_same_results(folder, single_machine_fit(slurm_cluster, "cancelled-reference"))


if __name__ == "__main__":
    import ctest_main
    sys.exit(ctest_main.main(__file__))
