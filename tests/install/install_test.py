"""cmake --install of the release build into a scratch prefix: the programs
and their manual pages land where man and PATH look, and work from there."""
import os
import subprocess
import sys
import tempfile
import unittest

from installs import uninstall

BUILD = os.environ["LUMORA_BUILD_DIR"]


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix_dir = tempfile.TemporaryDirectory()
        cls.prefix = cls.prefix_dir.name
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix],
                       check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        uninstall(cls.prefix)
        cls.prefix_dir.cleanup()

    def test_programs_answer_from_the_prefix(self):
        answers = {}
        for program in ("lumora", "lumora-plot"):
            path = os.path.join(self.prefix, "bin", program)
            r = subprocess.run([path, "--version"], capture_output=True, text=True, check=True)
            name, version = r.stdout.split()
            self.assertEqual(name, program)
            answers[program] = version
        # Both carry the one version of the project.
        self.assertEqual(answers["lumora"], answers["lumora-plot"])

    def test_lumora_fit_has_its_manual_page_once(self):
        pages = subprocess.run(["find", self.prefix, "-name", "lumora-fit.1*"],
                               capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(pages, [os.path.join(self.prefix, "share", "man", "man1", "lumora-fit.1")])

    def test_each_program_has_a_manual_page_with_its_command_line_files_and_statuses(self):
        for program in ("lumora", "lumora-plot"):
            with self.subTest(program=program):
                page = os.path.join(self.prefix, "share", "man", "man1", program + ".1")
                r = subprocess.run(["man", "--warnings", "-l", page], capture_output=True,
                                   text=True, env=dict(os.environ, MANWIDTH="80"))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, "")  # no groff warning
                for heading in ("NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS"):
                    self.assertIn("\n" + heading + "\n", r.stdout)
                self.assertIn("--version", r.stdout)

    def test_the_input_format_has_a_manual_page_of_its_own(self):
        page = os.path.join(self.prefix, "share", "man", "man5", "lumora.5")
        r = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                           env=dict(os.environ, MANWIDTH="80"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, "")  # no groff warning
        for heading in ("THE COMMENT LINE", "THE FIRST DATA LINE", "SUB-STEPS",
                        "COMMENTS, PASSED-OVER AND JOINED LINES", "THE PARAMETER FILE"):
            self.assertIn("\n" + heading + "\n", r.stdout)
        # The notes as the .txt file has them, whole (man may break a line).
        text = " ".join(r.stdout.split())
        self.assertIn('"Input lines N to M were read as one data line."', text)


if __name__ == "__main__":
    sys.exit(unittest.main())
