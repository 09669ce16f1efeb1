"""What a test cluster needs of this machine, and whether its absence skips the
tests or fails them."""
import os
import shutil
import sys

# The daemons live in /usr/sbin, which a non-login PATH may leave out.
SEARCH_PATH = os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/usr/bin", "/sbin"])

DAEMONS = ("munged", "slurmctld", "slurmd")
CLIENTS = ("sbatch", "squeue", "scontrol", "scancel", "sinfo")


def program(name):
    """The absolute path of a program, or None."""
    return shutil.which(name, path=SEARCH_PATH)


def missing_prerequisites():
    """Why a cluster cannot be started here, or None when it can."""
    if not sys.platform.startswith("linux"):
        return "the test cluster runs on Linux only"
    if os.geteuid() != 0:
        # The daemons run as the Slurm user and the jobs as root: both need root.
        return "the test cluster must run as root"
    missing = [name for name in DAEMONS + CLIENTS if program(name) is None]
    if missing:
        return ("missing %s (the cluster group of setup/packages: bash setup/deps.sh cluster)"
                % ", ".join(missing))
    return None


def required():
    """True when a missing prerequisite is a failure (CI sets LUMORA_TEST_SLURM=1)."""
    return os.environ.get("LUMORA_TEST_SLURM") == "1"
