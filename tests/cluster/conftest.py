"""The pytest fixture of the cluster tests: one test cluster for a test file,
skipped where it cannot run unless LUMORA_TEST_SLURM=1 requires it."""
import pytest

import prerequisites
from slurm_cluster import SlurmCluster


def skip_without_prerequisites():
    reason = prerequisites.missing_prerequisites()
    if reason and prerequisites.required():
        pytest.fail("LUMORA_TEST_SLURM=1 requires the test cluster, but " + reason,
                    pytrace=False)
    if reason:
        pytest.skip(reason)


@pytest.fixture(scope="module")
def slurm_cluster():
    skip_without_prerequisites()
    with SlurmCluster() as cluster:
        yield cluster
