"""The pandas example of the page Runs and files, taken from the page as it stands, runs on
a fresh run of the bundled tidal_waves example, and its filter leaves out the
error lines of a run that has some."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests"))
import readme_text  # noqa: E402  (the tests' reader of the README)

LUMORA = os.environ["LUMORA_BINARY"]


def pandas_example():
    """The python block of the page's section on reading the results."""
    section = readme_text.section("### Reading the results", text=readme_text.page("runs-and-files"))
    blocks = readme_text.fenced_blocks(section, "python")
    assert len(blocks) == 1, "the section should hold one python block, not %d" % len(blocks)
    return blocks[0]


def run_example(folder):
    """The block run in folder with a renderer that needs no display."""
    script = os.path.join(folder, "example.py")
    with open(script, "w", encoding="utf-8") as f:
        f.write(pandas_example())
    return subprocess.run([sys.executable, script], cwd=folder, capture_output=True, text=True,
                          env=dict(os.environ, MPLBACKEND="Agg"))


def run_lumora(folder, input_text):
    with open(os.path.join(folder, "tidal_waves.in"), "w") as f:
        f.write(input_text)
    subprocess.run([LUMORA, "tidal_waves.in"], cwd=folder, check=True)


def bundled_input():
    with open(os.path.join(ROOT, "examples", "tidal_waves.in")) as f:
        return f.read()


class ReadingResultsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def expect_run(self, lines_drawn):
        r = run_example(self.folder)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertRegex(r.stdout, r"^%d lines, tconc at most [0-9.]+ kg/m³\n$" % lines_drawn)
        with open(os.path.join(self.folder, "tidal_waves_tconc.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_runs_on_the_bundled_example(self):
        run_lumora(self.folder, bundled_input())
        with open(os.path.join(self.folder, "tidal_waves.dat")) as f:
            lines = len(f.readlines()) - 2
        self.expect_run(lines)

    def test_leaves_out_error_lines(self):
        # Two lines of duration 0 (code 20) among the data lines.
        text = bundled_input().splitlines()
        bad = "0" + text[5][text[5].index(" "):]
        run_lumora(self.folder, "\n".join(text[:6] + [bad] + text[6:10] + [bad] + text[10:]) + "\n")
        with open(os.path.join(self.folder, "tidal_waves.dat")) as f:
            rows = [line.split("\t") for line in f.readlines()[2:]]
        errors = sum(1 for row in rows if row[1] != "0")
        self.assertEqual(errors, 2)
        self.expect_run(len(rows) - errors)


if __name__ == "__main__":
    sys.exit(unittest.main())
