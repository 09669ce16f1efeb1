"""A gate in front of every task of the test cluster: while it is closed, a task
that has started (RUNNING for Slurm) waits in its task prolog before its script
runs, so that a test can cancel a running task of any job script, a written one
included, at a moment of its choosing."""
import os

# Slurm reads what a task prolog prints as commands (export, print): it prints nothing.
# Bounded: a gate left closed holds a task two minutes at most.
TASK_PROLOG = """\
#!/bin/sh
i=0
while [ -e {closed} ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i + 1)); done
exit 0
"""


class TaskGate:
    def __init__(self, folder):
        self.prolog = os.path.join(folder, "task_prolog.sh")
        self.closed_marker = os.path.join(folder, "gate-closed")

    def write_prolog(self):
        with open(self.prolog, "w") as f:
            f.write(TASK_PROLOG.format(closed=self.closed_marker))
        os.chmod(self.prolog, 0o755)

    def close(self):
        open(self.closed_marker, "w").close()

    def open(self):
        if os.path.exists(self.closed_marker):
            os.remove(self.closed_marker)
