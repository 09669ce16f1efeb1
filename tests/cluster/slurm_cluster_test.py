"""The test cluster itself: it answers from its own files and ports, its gate
holds a running job before its script, and leaving it, normally or by an
exception, ends every process it started (the daemons and a job still running)
and removes its folder."""
import os
import re
import sys

import pytest

from conftest import skip_without_prerequisites
from slurm_cluster import SlurmCluster
import daemons


def alive(pid):
    """Running, that is: neither gone nor a zombie waiting for its parent."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")[:-1]
    except FileNotFoundError:
        return []


def start_a_job_that_runs_long(cluster):
    """The pids of a running job's processes (its step daemon, the script, its sleep),
    once its sleep runs."""
    folder = cluster.path("long")
    os.mkdir(folder)
    job = cluster.submit(["--output=long.out", "--wrap", "sleep 300"], cwd=folder)
    daemon_pids = {p.pid for p in cluster.processes.values()}

    def job_pids():
        return set(daemons.marked_processes(cluster.mark)) - daemon_pids

    cluster.wait_until(lambda: [b"sleep", b"300"] in map(command_line, job_pids()),
                       "the job's sleep")
    assert cluster.jobs(job)[0]["JobState"] == "RUNNING"
    return job_pids()


def test_leaving_the_block_ends_the_daemons_and_a_running_job_and_removes_the_folder():
    skip_without_prerequisites()
    with SlurmCluster() as cluster:
        job_pids = start_a_job_that_runs_long(cluster)
        daemon_pids = {p.pid for p in cluster.processes.values()}
        assert len(daemon_pids) == 3 and all(alive(pid) for pid in daemon_pids)
        assert all(alive(pid) for pid in job_pids)
    assert not [pid for pid in daemon_pids | job_pids if alive(pid)]
    # The job ended by its cancellation, not by the harness's last resort.
    assert cluster.killed_after_stop == []
    assert not os.path.exists(cluster.folder)


def test_an_exception_in_the_block_still_ends_the_cluster():
    skip_without_prerequisites()
    with pytest.raises(ZeroDivisionError):
        with SlurmCluster() as cluster:
            daemon_pids = {p.pid for p in cluster.processes.values()}
            1 / 0
    assert not [pid for pid in daemon_pids if alive(pid)]
    assert not os.path.exists(cluster.folder)


def test_the_cluster_answers_from_its_own_configuration_socket_and_ports(slurm_cluster):
    config = slurm_cluster.run(["scontrol", "show", "config"]).stdout
    assert re.search(r"^SLURM_CONF\s+= %s$" % re.escape(slurm_cluster.conf), config, re.M)
    assert re.search(r"^AuthInfo\s+= socket=%s$" % re.escape(slurm_cluster.munge_socket),
                     config, re.M)
    with open(slurm_cluster.conf) as f:
        text = f.read()
    # Every file it names is its own, never the system's /etc/slurm or munge.
    paths = re.findall(r"(?<![\w(])/[\w./-]+", text)
    assert paths and all(p.startswith(slurm_cluster.folder + "/") for p in paths), paths
    ports = {int(p) for p in re.findall(r"^Slurm(?:ctld|d)Port=(\d+)$", text, re.M)}
    assert len(ports) == 2 and 6817 not in ports and 6818 not in ports


def test_a_job_started_while_the_gate_is_closed_runs_its_script_once_it_opens(slurm_cluster):
    folder = slurm_cluster.path("gated")
    os.mkdir(folder)
    with slurm_cluster.gate_closed():
        job = slurm_cluster.submit(["--output=gated.out", "--wrap", "touch script-ran"],
                                   cwd=folder)
        slurm_cluster.wait_at_gate(job)
        assert slurm_cluster.jobs(job)[0]["JobState"] == "RUNNING"
        assert not os.path.exists(os.path.join(folder, "script-ran"))
    record, = slurm_cluster.wait_until_finished([job])[job]
    assert (record["JobState"], record["ExitCode"]) == ("COMPLETED", "0:0")
    assert os.path.exists(os.path.join(folder, "script-ran"))


if __name__ == "__main__":
    import ctest_main
    sys.exit(ctest_main.main(__file__))
