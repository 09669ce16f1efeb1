"""The documentation site builds with `mkdocs build --strict` from the pages and
the project's files; its parameter table is the engine's, and a broken link
fails the build."""
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "docs"))
import build_site  # noqa: E402

BUILD = os.environ["LUMORA_BUILD_DIR"]


class SiteTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def page(self, site, name):
        with open(os.path.join(site, name), encoding="utf-8") as f:
            return html.unescape(re.sub(r"<[^>]+>", "", f.read()))

    def test_builds_every_page_with_the_parameters_of_the_engine(self):
        site = os.path.join(self.scratch, "site")
        build_site.build(BUILD, site)
        for name in ("index", "quick-start", "own-data", "runs-and-files", "pictures",
                     "calibration", "bayesian", "cluster", "physics", "parameters",
                     "input-format", "python", "python-api", "cxx", "cxx-api", "changelog",
                     "citing", "contributing"):
            self.assertTrue(os.path.isfile(os.path.join(site, name + ".html")), name)
        for picture in ("tidal.svg", "tidal_waves.svg", "consolidation.svg", "flume.svg"):
            self.assertTrue(os.path.isfile(os.path.join(site, "images", picture)), picture)
        self.assertIn("NAME lumora - the input file", " ".join(
            self.page(site, "input-format.html").split()))

        # The API references name everything the package exports and every public header.
        with open(os.path.join(ROOT, "src", "python", "lumora", "__init__.py")) as f:
            exported = re.search(r"__all__ = \[([^\]]*)\]", f.read()).group(1)
        python_api = self.page(site, "python-api.html")
        with_module = os.path.isdir(os.path.join(BUILD, "python", "lumora"))
        if with_module:
            for name in re.findall(r'"(\w+)"', exported):
                self.assertIn("lumora.%s" % name, python_api)
            self.assertIn("Result.to_xarray(self)", python_api)
        else:  # the sanitizer build makes no module: the page says so
            self.assertIn("This build has no Python module", python_api)
        cxx_api = self.page(site, "cxx-api.html")
        for header in os.listdir(os.path.join(ROOT, "include", "lumora")):
            self.assertIn("<lumora/%s>" % header, cxx_api)
        self.assertIn("bool next_substep(Sink& sink, std::int32_t until);", cxx_api)

        listing = subprocess.run([os.environ["LUMORA_FIT_BINARY"], "--list-parameters"],
                                 capture_output=True, text=True, check=True).stdout
        rows = [line.split("\t") for line in listing.splitlines()[1:]]
        self.assertEqual(len(rows), 29)
        parameters = self.page(site, "parameters.html")
        for key, default, unit, fit, domain, meaning in rows:
            # Each key's row: its cells in order.
            self.assertRegex(parameters, r"\s".join(re.escape(cell) for cell in
                                                    (key, default, unit, fit, domain, meaning)))

        # mkdocs checks the pages that links name, not their anchors: every link into a
        # page of the site lands on an element of that page.
        for name in os.listdir(site):
            if not name.endswith(".html"):
                continue
            with open(os.path.join(site, name), encoding="utf-8") as f:
                links = re.findall(r'href="([\w-]*\.html)?#([^"]+)"', f.read())
            for target, anchor in links:
                if target == "python-api.html" and not with_module:
                    continue  # that page holds no reference in this build
                with open(os.path.join(site, target or name), encoding="utf-8") as f:
                    self.assertTrue('id="%s"' % anchor in f.read(),
                                    "%s links to %s#%s" % (name, target or name, anchor))

        version = subprocess.run([os.environ["LUMORA_BINARY"], "--version"], capture_output=True,
                                 text=True, check=True).stdout.split()[1]
        self.assertIn("[%s]" % version, self.page(site, "changelog.html"))
        self.assertIn("Version %s" % version, self.page(site, "citing.html"))

    def test_a_broken_link_fails_the_build(self):
        pages = os.path.join(self.scratch, "pages")
        shutil.copytree(os.path.join(ROOT, "docs", "pages"), pages)
        with open(os.path.join(pages, "physics.md"), "a", encoding="utf-8") as f:
            f.write("\nSee [the missing page](missing.md).\n")
        with self.assertRaises(SystemExit) as stop:
            build_site.build(BUILD, os.path.join(self.scratch, "site"), written_pages=pages)
        self.assertIn("mkdocs build --strict failed", str(stop.exception))


if __name__ == "__main__":
    sys.exit(unittest.main())
