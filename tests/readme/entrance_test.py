"""README.md is the entrance to the documentation: the two commands first, the
picture of the bundled example, and a link to every written page of the site,
each of its links landing on a file of the repository."""
import glob
import os
import re
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class EntranceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            cls.text = f.read()
        cls.links = re.findall(r"\]\(([^)\s]+)\)", cls.text)

    def test_starts_with_the_two_commands(self):
        lines = self.text.splitlines()
        self.assertEqual(lines[0], "# Lumora")
        self.assertTrue(lines[2].startswith("    make run "), lines[2])
        self.assertTrue(lines[3].startswith("    make test "), lines[3])

    def test_shows_the_picture_and_links_every_written_page(self):
        self.assertIn("![", self.text)
        self.assertIn("examples/tidal.svg", self.links)
        for page in glob.glob(os.path.join(ROOT, "docs", "pages", "*.md")):
            self.assertIn("docs/pages/" + os.path.basename(page), self.links)
        for link in self.links:
            if not re.match(r"[a-z]+://", link):
                self.assertTrue(os.path.exists(os.path.join(ROOT, link.split("#")[0])), link)


if __name__ == "__main__":
    sys.exit(unittest.main())
