"""Runs of lumora as the tasks of a Slurm job array, in a one-node cluster of
the test's own: each task writes the same files as a run outside Slurm, a
follow-up job behind the array (afterany) names the tasks whose output is
missing, and resubmitting a cancelled task alone completes the set."""
import filecmp
import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LUMORA = os.path.abspath(os.environ.get("LUMORA_BINARY",
                                        os.path.join(ROOT, "build/release/src/lumora/lumora")))
EXAMPLE = os.path.abspath(os.path.join(ROOT, "examples", "tidal.in"))
TASKS = 4
EXTENSIONS = ("tab", "dat", "txt")

# Each task writes into out/ and marks its run done only at its end.
TASK_SCRIPT = """\
#!/bin/bash
#SBATCH --array=1-{tasks}
#SBATCH --output=log/task-%a.out
base=out/task-$SLURM_ARRAY_TASK_ID
{lumora} {example} "$base" && touch "$base.done"
"""

# Runs after every task of the array has ended, however it ended.
CHECK_SCRIPT = """\
#!/bin/bash
#SBATCH --output=log/check-%j.out
missing=0
for task in $(seq {tasks}); do
  if [ ! -e out/task-$task.done ]; then echo "task $task of {tasks} is missing"; missing=1; fi
done
[ $missing = 0 ] && echo "all {tasks} tasks are there"
exit $missing
"""


def make_study(cluster, name):
    """A folder with the two scripts, an empty out/ and log/."""
    folder = cluster.path(name)
    for sub in ("", "out", "log"):
        os.mkdir(os.path.join(folder, sub))
    for script, text in (("tasks.sbatch", TASK_SCRIPT), ("check.sbatch", CHECK_SCRIPT)):
        with open(os.path.join(folder, script), "w") as f:
            f.write(text.format(tasks=TASKS, lumora=LUMORA, example=EXAMPLE))
    return folder


def submit_with_check(cluster, folder, task_args=()):
    tasks = cluster.submit(list(task_args) + ["tasks.sbatch"], cwd=folder)
    check = cluster.submit(["--dependency=afterany:" + tasks, "check.sbatch"], cwd=folder)
    return tasks, check


def check_result(cluster, folder, check):
    """The follow-up job's state, exit code and report, once it has ended."""
    record, = cluster.wait_until_finished([check])[check]
    with open(os.path.join(folder, "log", "check-%s.out" % check)) as f:
        return record["JobState"], record["ExitCode"], f.read()


def reference_run(folder):
    """The example run by lumora outside Slurm; the base of its files."""
    base = os.path.join(folder, "reference")
    subprocess.run([LUMORA, EXAMPLE, base], check=True, stdin=subprocess.DEVNULL)
    return base


def assert_outputs_equal_reference(folder, tasks):
    reference = reference_run(folder)
    for task in tasks:
        for extension in EXTENSIONS:
            got = os.path.join(folder, "out", "task-%d.%s" % (task, extension))
            assert filecmp.cmp(got, reference + "." + extension, shallow=False), got


def test_every_task_writes_the_files_of_a_run_outside_slurm(slurm_cluster):
    folder = make_study(slurm_cluster, "whole")
    tasks, check = submit_with_check(slurm_cluster, folder)

    assert check_result(slurm_cluster, folder, check) == (
        "COMPLETED", "0:0", "all %d tasks are there\n" % TASKS)
    assert slurm_cluster.task_states(tasks) == {t: "COMPLETED" for t in range(1, TASKS + 1)}
    assert_outputs_equal_reference(folder, range(1, TASKS + 1))


def test_a_cancelled_task_is_named_and_resubmitting_it_completes_the_set(slurm_cluster):
    folder = make_study(slurm_cluster, "cancelled")
    # The tasks start and wait at the gate: task 3 is cancelled while it runs.
    with slurm_cluster.gate_closed():
        tasks, check = submit_with_check(slurm_cluster, folder)
        slurm_cluster.wait_at_gate(tasks, 3)
        assert slurm_cluster.task_states(tasks)[3] == "RUNNING"
        slurm_cluster.cancel(tasks, 3)
        slurm_cluster.wait_until(
            lambda: slurm_cluster.task_states(tasks).get(3) == "CANCELLED",
            "task 3 to be cancelled")

    assert check_result(slurm_cluster, folder, check) == (
        "FAILED", "1:0", "task 3 of %d is missing\n" % TASKS)
    assert slurm_cluster.task_states(tasks) == {1: "COMPLETED", 2: "COMPLETED",
                                                3: "CANCELLED", 4: "COMPLETED"}
    assert not [name for name in os.listdir(os.path.join(folder, "out"))
                if name.startswith("task-3.")]

    # The one task again, with a new follow-up job behind it.
    again, check = submit_with_check(slurm_cluster, folder, ["--array=3"])
    assert check_result(slurm_cluster, folder, check) == (
        "COMPLETED", "0:0", "all %d tasks are there\n" % TASKS)
    assert slurm_cluster.task_states(again) == {3: "COMPLETED"}
    assert_outputs_equal_reference(folder, range(1, TASKS + 1))


if __name__ == "__main__":
    import ctest_main
    sys.exit(ctest_main.main(__file__))
