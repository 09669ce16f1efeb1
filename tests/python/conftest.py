"""Shared paths and helpers of the Python tests: the source tree, the lumora
program of the same build (LUMORA_BINARY), and runs of the program."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

# The helpers shared with the other tests (readme_text) are in tests/.
sys.path.insert(0, str(pathlib.Path(__file__).parents[1]))

SOURCE = pathlib.Path(os.environ.get("LUMORA_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
EXAMPLES = SOURCE / "examples"
E2E_CASES = SOURCE / "tests" / "e2e" / "cases"


def program():
    binary = os.environ.get("LUMORA_BINARY")
    if not binary:
        raise RuntimeError("LUMORA_BINARY names the lumora program to compare with")
    return binary


def run_program(folder, args):
    """Runs the program in folder; its files, by name, as bytes."""
    before = set(os.listdir(folder))
    done = subprocess.run([program(), *args], cwd=folder, capture_output=True, timeout=120)
    assert done.returncode == 0, done.stdout.decode(errors="replace")
    return {name: (folder / name).read_bytes() for name in set(os.listdir(folder)) - before}


def copy_case(name, folder):
    """The input files of an e2e case copied into folder, and its arguments."""
    case = E2E_CASES / name
    for item in (case / "input").iterdir():
        shutil.copy(item, folder / item.name)
    return (case / "args").read_text().split()


@pytest.fixture
def folder(tmp_path):
    return tmp_path


def first_line(mode, bed=((0.0, 0.2, 150.0), (0.01, 0.4, 200.0), (0.05, 0.8, 300.0))):
    """A first data line as the text of an input file and as a dict."""
    conc = [0.0] * 21
    conc[4] = 0.05
    values = {"comment": "A case in code", "mode": mode, "d": 2.0, "salin": 30.0, "temp": 10.0,
              "conc": conc, "bed": [list(row) for row in bed]}
    text = f"A case in code\n{mode} 2.0 30. 10. " + " ".join(repr(c) for c in conc)
    text += f" {len(bed)} " + " ".join(repr(row[k]) for k in range(3) for row in bed) + "\n"
    return text, values
