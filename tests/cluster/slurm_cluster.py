"""A one-node Slurm cluster of its own, started on this machine for a test.

    with SlurmCluster() as cluster:
        array = cluster.submit(["job.sbatch"], cwd=folder)
        check = cluster.submit(["--dependency=afterany:" + array, "check.sbatch"], cwd=folder)
        cluster.wait_until_finished([array, check])
        cluster.task_states(array)      # {1: "COMPLETED", 2: "CANCELLED", ...}

It makes a folder under /tmp with its own munge key, munge socket and
slurm.conf (SLURM_CONF), state, spool, log and pid files, picks free ports on
127.0.0.1, starts munged, slurmctld and slurmd in the foreground as children of
the test, and returns once the node is idle. Leaving the block (after a failure
too) cancels the jobs left, stops the three daemons by their process ids, kills
any job process that outlived them (each carries the cluster's mark in its
environment), and removes the folder. The system's /etc/slurm and munge are
never read or touched: every program is given the cluster's files.

The clients run with cluster.env (SLURM_CONF set, the SLURM_ variables of an
enclosing job left out); cluster.run runs any command in it, and a job inherits
it from sbatch.

The study test of lumora-fit uses it the same way: `lumora-fit slurm STUDY.toml
--array 4` writes BASE.sbatch and prints the line that submits the array and its
merge job, and the line that resubmits one task with a new merge job behind it.
The test runs those printed lines with cluster.run(["bash", "-c", line],
cwd=...), takes the job ids from squeue (cluster.job_ids()), waits with
cluster.wait_until_finished, and compares the merged results with a fit on one
machine. To cancel a task mid-way it submits inside `with
cluster.gate_closed():`, where every task that starts waits in the task prolog
before its script; once the task waits there (cluster.wait_at_gate(job, task))
it cancels it (cluster.cancel(job, task)) and leaves the block: the other tasks
go on, and the merge job names the missing shard. The written script needs
nothing of the test for that.
"""
import contextlib
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

import daemons
import prerequisites
from slurm_config import slurm_conf
from task_gate import TaskGate

# The states of a job that has not ended yet.
ACTIVE_STATES = {"PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "SUSPENDED", "RESIZING",
                 "REQUEUED", "STOPPED", "SIGNALING", "STAGE_OUT"}

# Every wait of the harness polls this often, and gives up after its own time-out.
POLL_SECONDS = 0.05


class ClusterError(RuntimeError):
    """The cluster did not start or did not answer; the message ends with its logs."""


def free_port():
    """A port of 127.0.0.1 that nothing listens on now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def parse_records(text):
    """The records of `scontrol -o show ...`: one dict of KEY=VALUE per line."""
    return [dict(re.findall(r"(\w+)=(\S*)", line)) for line in text.splitlines() if line.strip()]


class SlurmCluster:
    def __init__(self, cpus=4, node="lumora", partition="lumora", start_seconds=60):
        self.cpus = cpus
        self.node = node
        self.partition = partition
        self.start_seconds = start_seconds
        self.folder = None
        self.env = None
        self.processes = {}
        self.startup_seconds = None
        self.killed_after_stop = []

    # --- starting and stopping

    def __enter__(self):
        reason = prerequisites.missing_prerequisites()
        if reason:
            raise ClusterError("cannot start a test cluster: " + reason)
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        return False

    def _start(self):
        began = time.monotonic()
        # munged wants every folder above its socket searchable by all.
        self.folder = tempfile.mkdtemp(prefix="lumora-slurm-")
        os.chmod(self.folder, 0o755)
        for sub in ("munge", "state", "spool", "log", "run"):
            os.mkdir(os.path.join(self.folder, sub), 0o755)
        self.conf = self.path("slurm.conf")
        self.munge_socket = self.path("munge", "munge.socket")
        self.mark = "LUMORA_TEST_CLUSTER=" + self.folder
        self.gate = TaskGate(self.folder)
        self._write_files()
        self.env = self._client_env()

        self._start_munged()
        self._wait_for(lambda: os.path.exists(self.munge_socket), "the munge socket",
                       "munged")
        self._start_daemon("slurmctld", ["-D", "-f", self.conf])
        self._wait_for(self._controller_answers, "slurmctld to answer", "slurmctld")
        self._start_daemon("slurmd", ["-D", "-N", self.node, "-f", self.conf])
        self._wait_for(lambda: self.node_state() == "idle", "the node to be idle", "slurmd")
        self.startup_seconds = time.monotonic() - began

    def _write_files(self):
        key = self.path("munge", "munge.key")
        with open(os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o400), "wb") as f:
            f.write(os.urandom(128))
        with open(self.path("plugstack.conf"), "w") as f:
            f.write("# no SPANK plug-ins\n")
        self.gate.write_prolog()
        with open(self.conf, "w") as f:
            f.write(slurm_conf(self.folder, socket.gethostname().split(".")[0], free_port(),
                               free_port(), self.node, self.partition, self.cpus,
                               self.munge_socket, self.gate.prolog))

    def _client_env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("SLURM_", "SBATCH_",
                                                                         "SQUEUE_", "SALLOC_",
                                                                         "SRUN_"))}
        env["SLURM_CONF"] = self.conf
        env["PATH"] = prerequisites.SEARCH_PATH
        name, value = self.mark.split("=", 1)
        env[name] = value
        return env

    def _start_munged(self):
        munge = self.path("munge")
        self.processes["munged"] = daemons.start(
            [prerequisites.program("munged"), "--foreground",
             "--socket=" + self.munge_socket,
             "--key-file=" + os.path.join(munge, "munge.key"),
             "--pid-file=" + os.path.join(munge, "munged.pid"),
             "--seed-file=" + os.path.join(munge, "munged.seed"),
             "--log-file=" + self.path("log", "munged.log"),
             # Not looked up from the host name, which may not resolve.
             "--origin=127.0.0.1"],
            self.path("log", "munged.out"), self.env)

    def _start_daemon(self, name, args):
        self.processes[name] = daemons.start([prerequisites.program(name)] + args,
                                             self.path("log", name + ".out"), self.env)

    def _controller_answers(self):
        r = self.run(["scontrol", "ping"], check=False, timeout=15)
        return r.returncode == 0 and "UP" in r.stdout

    def _stop(self):
        """Every process this cluster started, stopped; its folder removed."""
        try:
            if self.processes.get("slurmctld") and self.processes["slurmctld"].poll() is None:
                self._cancel_every_job()
        finally:
            for name in ("slurmd", "slurmctld", "munged"):
                if name in self.processes:
                    daemons.stop(self.processes[name])
            if self.folder:
                self.killed_after_stop = daemons.end_marked(self.mark)
                shutil.rmtree(self.folder, ignore_errors=True)

    def _cancel_every_job(self):
        try:
            self.run(["scancel", "--partition=" + self.partition], check=False, timeout=15)
            self._wait_for(lambda: not self.job_ids(active_only=True), "the jobs to end",
                           "slurmctld", seconds=30)
        except (ClusterError, subprocess.TimeoutExpired):
            pass  # the daemons are stopped and leftovers killed all the same

    # --- waiting

    def _wait_for(self, condition, what, daemon, seconds=None):
        deadline = time.monotonic() + (seconds or self.start_seconds)
        last_error = ""
        while True:
            process = self.processes.get(daemon)
            if process is not None and process.poll() is not None:
                raise ClusterError("%s ended (status %d) while waiting for %s\n%s"
                                   % (daemon, process.returncode, what, self.logs()))
            try:
                if condition():
                    return
            except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
                # A busy controller may not answer one query: ask again.
                last_error = "last query: %s %s\n" % (e, getattr(e, "stderr", "") or "")
            if time.monotonic() > deadline:
                raise ClusterError("gave up waiting for %s\n%s%s"
                                   % (what, last_error, self.logs()))
            time.sleep(POLL_SECONDS)

    def wait_until(self, condition, what, seconds=60):
        """Polls condition() until it is true; a ClusterError with the logs after seconds."""
        self._wait_for(condition, what, "slurmctld", seconds)

    def wait_until_finished(self, job_ids, seconds=60):
        """Waits until every job (every task of an array) has ended; returns their records."""
        self.wait_until(lambda: not any(r["JobState"] in ACTIVE_STATES
                                        for j in job_ids for r in self.jobs(j)),
                        "jobs %s to end" % ", ".join(job_ids), seconds)
        return {j: self.jobs(j) for j in job_ids}

    # --- the clients

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def run(self, args, check=True, timeout=30, **kwargs):
        """A command run with the cluster's environment; its output as text."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, check=check, timeout=timeout, **kwargs)

    def submit(self, args, cwd):
        """sbatch args from folder cwd; the job id."""
        r = self.run(["sbatch", "--parsable"] + args, cwd=cwd, check=False)
        if r.returncode != 0:
            raise ClusterError("sbatch %s failed: %s\n%s" % (" ".join(args), r.stderr,
                                                            self.logs()))
        return r.stdout.strip().split(";")[0]

    def cancel(self, job_id, task=None):
        self.run(["scancel", job_id if task is None else "%s_%d" % (job_id, task)])

    def wait_at_gate(self, job_id, task=None, seconds=60):
        """Waits until the job (or that task of an array) waits at the closed gate."""
        self.wait_until(lambda: self.gate.reached(job_id, task),
                        "%s to reach the gate" % (job_id if task is None
                                                  else "%s_%d" % (job_id, task)), seconds)

    @contextlib.contextmanager
    def gate_closed(self):
        """Inside the block a task that starts waits before its script; leaving the block
        lets them all go on."""
        self.gate.close()
        try:
            yield
        finally:
            self.gate.open()

    def node_state(self):
        r = self.run(["sinfo", "-h", "-n", self.node, "-o", "%T"], check=False, timeout=15)
        return r.stdout.strip() if r.returncode == 0 else None

    def job_ids(self, active_only=False):
        """The ids of the jobs the controller knows (finished ones too, unless active_only)."""
        states = "PD,CF,R,CG,S" if active_only else "all"
        r = self.run(["squeue", "-h", "-t", states, "-o", "%F"], timeout=15)
        return sorted(set(r.stdout.split()), key=int)

    def jobs(self, job_id):
        """The records of scontrol for a job: one, or one per task (and one for the
        tasks of an array not yet started)."""
        r = self.run(["scontrol", "-o", "show", "job", job_id], timeout=15)
        return parse_records(r.stdout)

    def task_states(self, array_id):
        """The state of each task of an array that has started: {task: state}."""
        return {int(r["ArrayTaskId"]): r["JobState"] for r in self.jobs(array_id)
                if r.get("ArrayTaskId", "").isdigit()}

    def logs(self, lines=30):
        """The ends of the daemons' logs, for a failure's message."""
        out = []
        for name in sorted(os.listdir(self.path("log"))) if self.folder else []:
            with open(self.path("log", name), errors="replace") as f:
                tail = f.readlines()[-lines:]
            out.append("--- %s\n%s" % (name, "".join(tail)))
        return "\n".join(out)
