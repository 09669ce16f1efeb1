"""Where a test cluster cannot be started, the cluster tests are reported as
skipped with the reason, or as failed when LUMORA_TEST_SLURM=1 requires them;
never passed. Runs anywhere: the machine's state is faked."""
import sys

import pytest

import conftest
import ctest_main
import prerequisites
from slurm_cluster import ClusterError, SlurmCluster


@pytest.fixture
def without_slurmd(monkeypatch):
    monkeypatch.setattr(prerequisites.os, "geteuid", lambda: 0)
    monkeypatch.setattr(prerequisites, "program",
                        lambda name: None if name == "slurmd" else "/usr/sbin/" + name)
    monkeypatch.delenv("LUMORA_TEST_SLURM", raising=False)


def test_a_missing_daemon_is_named_in_the_skip(without_slurmd, capsys):
    assert ctest_main.main("never-run_test.py") == ctest_main.SKIPPED == 77
    assert capsys.readouterr().out.startswith("SKIPPED: missing slurmd (the cluster group")
    with pytest.raises(pytest.skip.Exception, match="missing slurmd"):
        conftest.skip_without_prerequisites()


def test_another_user_than_root_is_told_so(monkeypatch, capsys):
    monkeypatch.setattr(prerequisites.os, "geteuid", lambda: 1000)
    monkeypatch.delenv("LUMORA_TEST_SLURM", raising=False)
    assert ctest_main.main("never-run_test.py") == 77
    assert capsys.readouterr().out == "SKIPPED: the test cluster must run as root\n"


def test_required_by_lumora_test_slurm_a_missing_daemon_fails(without_slurmd, monkeypatch,
                                                              capsys):
    monkeypatch.setenv("LUMORA_TEST_SLURM", "1")
    assert ctest_main.main("never-run_test.py") == 1
    assert capsys.readouterr().out.startswith(
        "FAILED: LUMORA_TEST_SLURM=1 requires the test cluster, but missing slurmd")
    with pytest.raises(pytest.fail.Exception, match="missing slurmd"):
        conftest.skip_without_prerequisites()


def test_a_cluster_that_cannot_start_says_why_and_leaves_nothing(without_slurmd):
    cluster = SlurmCluster()
    with pytest.raises(ClusterError, match="missing slurmd"):
        with cluster:
            pass
    assert cluster.folder is None and cluster.processes == {}


if __name__ == "__main__":
    sys.exit(ctest_main.run_pytest(__file__))
