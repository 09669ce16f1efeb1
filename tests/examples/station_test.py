"""The station quick start of the page Your own data, run as written on the bundled files
of examples/station, which their generator makes again; the fit finds about
the parameters the data were made with."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests"))
import readme_text  # noqa: E402  (the tests' reader of the README)
STATION = os.path.join(ROOT, "examples", "station")
MODULE = os.path.join(os.environ.get("LUMORA_BUILD_DIR", ""), "python")
ENV = dict(os.environ, PYTHONPATH=MODULE)


def quick_start():
    """The python and toml blocks of the page."""
    section = readme_text.page("own-data")
    python = readme_text.fenced_blocks(section, "python")
    toml = readme_text.fenced_blocks(section, "toml")
    assert len(python) == 1 and len(toml) == 1, "one python and one toml block"
    return python[0], toml[0]


def has_module():
    return subprocess.run([sys.executable, "-c", "import lumora"], env=ENV,
                          capture_output=True).returncode == 0


@unittest.skipUnless(has_module(), "the lumora Python module is not built")
class StationTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def run_in_folder(self, args, **kwargs):
        r = subprocess.run(args, cwd=self.folder, capture_output=True, text=True, env=ENV,
                           **kwargs)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return r

    def test_generator_makes_the_bundled_files_again(self):
        self.run_in_folder([sys.executable, os.path.join(STATION, "make_station.py"),
                            self.folder])
        for name in ("stress.csv", "ssc.csv"):
            with open(os.path.join(self.folder, name)) as a, \
                    open(os.path.join(STATION, name)) as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_the_quick_start_runs_as_written(self):
        python, toml = quick_start()
        with open(os.path.join(STATION, "fit.toml")) as f:
            self.assertEqual(toml, f.read())  # the page shows the bundled study
        for name in ("stress.csv", "ssc.csv", "fit.toml"):
            shutil.copy(os.path.join(STATION, name), self.folder)
        with open(os.path.join(self.folder, "quick_start.py"), "w") as f:
            f.write(python)
        r = self.run_in_folder([sys.executable, "quick_start.py"])
        self.assertRegex(r.stdout, r"^4321 lines; SSC peaks at [0-9]+ mg/L on 2026-03-0")
        # The input file it wrote gives the program the same bytes.
        os.mkdir(os.path.join(self.folder, "program"))
        shutil.copy(os.path.join(self.folder, "station.in"), os.path.join(self.folder, "program"))
        subprocess.run([os.environ["LUMORA_BINARY"], "station.in"], check=True,
                       cwd=os.path.join(self.folder, "program"))
        for ext in (".tab", ".dat", ".txt"):
            with open(os.path.join(self.folder, "station" + ext), "rb") as a, \
                    open(os.path.join(self.folder, "program", "station" + ext), "rb") as b:
                self.assertEqual(a.read(), b.read(), ext)

        self.run_in_folder([os.environ["LUMORA_PLOT_BINARY"], "station"])
        with open(os.path.join(self.folder, "station.svg")) as f:
            self.assertIn("<svg", f.read(500))
        r = self.run_in_folder([os.environ["LUMORA_FIT_BINARY"], "fit.toml", "--quiet"])
        self.assertEqual(r.stderr, "")  # no line of either file passed over
        with open(os.path.join(self.folder, "station_fit.best.cst")) as f:
            rows = list(csv.reader(f, delimiter="\t"))
        best = dict(zip(rows[2], rows[3]))
        self.assertAlmostEqual(float(best["E0"]), 2e-5, delta=0.5e-5)
        self.assertAlmostEqual(float(best["RKERO"]), 5.0, delta=0.6)


if __name__ == "__main__":
    sys.exit(unittest.main())
