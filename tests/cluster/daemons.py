"""Daemons run in the foreground as children of the test, stopped by their own
process ids, and the processes that carry a cluster's mark in their
environment (the job steps and the jobs' own processes, which the node daemon
starts), found by that mark."""
import ctypes
import os
import signal
import subprocess
import time

PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # A test killed outright (a CTest time-out, kill -9) takes its daemons with it.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start(args, log_path, env):
    """A daemon started in the foreground, its output to log_path."""
    with open(log_path, "ab") as log:
        return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, env=env,
                                preexec_fn=_die_with_parent)


def stop(process, grace_seconds=10):
    """SIGTERM, then SIGKILL after grace_seconds; returns once the process is reaped."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=grace_seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace_seconds)


def marked_processes(mark):
    """The ids of the processes whose environment holds the variable mark (NAME=VALUE)."""
    wanted = mark.encode() + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read()
        except OSError:  # gone meanwhile, or a kernel thread
            continue
        if environ.startswith(wanted) or (b"\0" + wanted) in environ:
            found.append(int(entry))
    return found


def end_marked(mark, grace_seconds=5, kill_seconds=5):
    """Waits up to grace_seconds for the processes carrying mark to end by themselves
    (a job step finishing its teardown), then SIGKILLs those left until none is;
    returns the ids that had to be killed."""
    deadline = time.monotonic() + grace_seconds
    while marked_processes(mark) and time.monotonic() < deadline:
        time.sleep(0.05)
    killed = set()
    deadline = time.monotonic() + kill_seconds
    while time.monotonic() < deadline:
        left = marked_processes(mark)
        if not left:
            break
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
                killed.add(pid)
            except ProcessLookupError:
                pass
        time.sleep(0.05)
    return sorted(killed)
