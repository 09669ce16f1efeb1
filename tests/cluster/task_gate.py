"""A gate in front of every task of the test cluster: while it is closed, a task
that has started (RUNNING for Slurm) waits in its task prolog before its script
runs, so that a test can cancel a running task of any job script, a written one
included, at a moment of its choosing. A task that reaches the gate says so with
a file named by its job id (JOB_TASK for a task of an array): cancelled there,
it ends at once, where one cancelled while Slurm still starts it takes seconds."""
import os

# Slurm reads what a task prolog prints as commands (export, print): it prints nothing.
# Bounded: a gate left closed holds a task two minutes at most.
TASK_PROLOG = """\
#!/bin/sh
if [ -n "$SLURM_ARRAY_JOB_ID" ]; then id=${{SLURM_ARRAY_JOB_ID}}_$SLURM_ARRAY_TASK_ID
else id=$SLURM_JOB_ID; fi
: > {arrived}/"$id"
i=0
while [ -e {closed} ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i + 1)); done
exit 0
"""


class TaskGate:
    def __init__(self, folder):
        self.prolog = os.path.join(folder, "task_prolog.sh")
        self.closed_marker = os.path.join(folder, "gate-closed")
        self.arrived = os.path.join(folder, "gate-arrived")

    def write_prolog(self):
        with open(self.prolog, "w") as f:
            f.write(TASK_PROLOG.format(closed=self.closed_marker, arrived=self.arrived))
        os.chmod(self.prolog, 0o755)
        os.mkdir(self.arrived)

    def close(self):
        open(self.closed_marker, "w").close()

    def open(self):
        if os.path.exists(self.closed_marker):
            os.remove(self.closed_marker)

    def reached(self, job_id, task=None):
        """Whether the job (or that task of an array) has reached the gate."""
        name = job_id if task is None else "%s_%d" % (job_id, task)
        return os.path.exists(os.path.join(self.arrived, name))
