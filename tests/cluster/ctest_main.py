"""Runs a test file of this folder under pytest for CTest. Where a test cluster
cannot be started it exits with status 77, which CTest reports as skipped
(SKIP_RETURN_CODE), after printing why; with LUMORA_TEST_SLURM=1 that is a
failure (status 1) instead."""
import os
import sys

import prerequisites

SKIPPED = 77


def main(test_file):
    """The exit status of test_file's tests, which need a test cluster."""
    reason = prerequisites.missing_prerequisites()
    if reason and prerequisites.required():
        print("FAILED: LUMORA_TEST_SLURM=1 requires the test cluster, but " + reason)
        return 1
    if reason:
        print("SKIPPED: " + reason)
        return SKIPPED
    return run_pytest(test_file)


def run_pytest(test_file):
    # Nothing is written into the source tree: no bytecode, no pytest cache.
    sys.dont_write_bytecode = True
    import pytest
    return int(pytest.main([test_file, "-v", "-rs", "-p", "no:cacheprovider",
                            "--rootdir", os.path.dirname(os.path.abspath(test_file))]))
