"""examples/flume/flume.in is what its generator makes with the built program,
and has the layout the README promises."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FLUME = os.path.join(ROOT, "examples", "flume")


class FlumeTest(unittest.TestCase):
    def test_generator_makes_the_bundled_file_again(self):
        with tempfile.TemporaryDirectory() as folder:
            made = os.path.join(folder, "flume.in")
            subprocess.run([sys.executable, os.path.join(FLUME, "make_flume.py"),
                            os.environ["LUMORA_BINARY"], made], check=True)
            with open(made) as f:
                again = f.read()
        with open(os.path.join(FLUME, "flume.in")) as f:
            self.assertEqual(again, f.read())

    def test_two_thousand_minutes_of_stress_steps_with_measurements(self):
        with open(os.path.join(FLUME, "flume.in")) as f:
            lines = f.read().splitlines()
        self.assertTrue(lines[2].startswith("12 "))  # MODE 12
        data = [line.split() for line in lines[4:]]
        self.assertEqual(len(data), 2000)
        self.assertTrue(all(len(d) == 3 and d[0] == "60" for d in data))
        stresses = [float(d[1]) for d in data]
        expected = [round(0.05 * (1 + i // 100), 2) for i in range(2000)]
        self.assertEqual(stresses, expected)
        measured = [float(d[2]) for d in data]
        self.assertTrue(all(m >= 0 for m in measured))
        self.assertGreater(measured[-1], 1.0)  # the bed has been eroding


if __name__ == "__main__":
    sys.exit(unittest.main())
