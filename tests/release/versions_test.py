"""CHANGELOG.md and CITATION.cff name the version that the programs print, and
the changelog keeps the form of Keep a Changelog (newest release first, dated)."""
import os
import re
import subprocess
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def read(name):
    with open(os.path.join(ROOT, name), encoding="utf-8") as f:
        return f.read()


def program_version(variable):
    out = subprocess.run([os.environ[variable], "--version"], capture_output=True, text=True,
                         check=True).stdout
    return out.split()[1]


class VersionsTest(unittest.TestCase):
    def test_the_programs_print_one_version(self):
        versions = {variable: program_version(variable) for variable in
                    ("LUMORA_BINARY", "LUMORA_PLOT_BINARY", "LUMORA_FIT_BINARY")}
        self.assertEqual(len(set(versions.values())), 1, versions)

    def test_the_newest_release_of_the_changelog_is_the_programs_version(self):
        releases = re.findall(r"^## \[([^\]]+)\](?: - (\S+))?$", read("CHANGELOG.md"), re.M)
        released = [(version, date) for version, date in releases if version != "Unreleased"]
        self.assertTrue(released, "no release in CHANGELOG.md")
        version, date = released[0]
        self.assertEqual(version, program_version("LUMORA_BINARY"))
        self.assertRegex(date, r"^\d{4}-\d{2}-\d{2}$")

    def test_the_citation_names_the_programs_version_twice(self):
        text = read("CITATION.cff")
        self.assertRegex(text, r"(?m)^cff-version: 1\.2\.0$")
        # The software's version, and the preferred citation's (indented).
        versions = re.findall(r'^\s*version: "([^"]+)"$', text, re.M)
        self.assertEqual(versions, [program_version("LUMORA_BINARY")] * 2)
        self.assertRegex(text, r"(?m)^preferred-citation:$")
        date = re.search(r'^date-released: "([^"]+)"$', text, re.M).group(1)
        self.assertIn("## [%s] - %s" % (versions[0], date), read("CHANGELOG.md"))


if __name__ == "__main__":
    sys.exit(unittest.main())
