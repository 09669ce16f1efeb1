"""Every code block of the documentation marked `<!-- test -->` runs, with the
built programs first on PATH, in a scratch folder holding a copy of examples/;
a block marked `<!-- output -->` right after it is what it prints. `python3` in
a block is this test's interpreter, with the built Python module on its path;
a block that uses it is skipped by a build without the module."""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PROGRAMS = [os.path.dirname(os.environ[name]) for name in
            ("LUMORA_BINARY", "LUMORA_PLOT_BINARY", "LUMORA_FIT_BINARY")]
MODULE = os.path.join(os.environ.get("LUMORA_BUILD_DIR", ""), "python")
HAS_MODULE = os.path.isdir(os.path.join(MODULE, "lumora"))

# A marked block: the comment, a fenced block of bash, and optionally the
# output comment with a fenced block of text.
BLOCK = re.compile(r"^<!-- test -->\n```bash\n(.*?)^```\n"
                   r"(?:\n<!-- output -->\n```text\n(.*?)^```\n)?", re.S | re.M)


def tested_blocks():
    """(page, script, expected output or None) of every page of docs/pages."""
    blocks = []
    for path in sorted(glob.glob(os.path.join(ROOT, "docs", "pages", "**", "*.md"),
                                 recursive=True)):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        found = BLOCK.findall(text)
        # A marker the pattern does not take (a block of another language, a typo) is a
        # block that would silently never run.
        if text.count("<!-- test -->") != len(found):
            raise AssertionError("%s: a <!-- test --> marker not followed by a bash block" % path)
        blocks += [(os.path.relpath(path, ROOT), script, output or None)
                   for script, output in found]
    return blocks


class BlocksTest(unittest.TestCase):
    def test_every_marked_block_runs_and_prints_what_follows_it(self):
        blocks = tested_blocks()
        self.assertGreaterEqual(len(blocks), 2)
        interpreter = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, interpreter)
        os.symlink(sys.executable, os.path.join(interpreter, "python3"))
        env = dict(os.environ, PYTHONPATH=MODULE, MPLBACKEND="Agg",
                   PATH=os.pathsep.join(PROGRAMS + [interpreter, os.environ["PATH"]]))
        for page, script, output in blocks:
            if "python3" in script and not HAS_MODULE:
                continue
            with self.subTest(page=page, script=script), tempfile.TemporaryDirectory() as folder:
                shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(folder, "examples"))
                r = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script], cwd=folder,
                                   env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, 0, r.stderr)
                if output is not None:
                    # `ls` run in the folder would show the copy of the examples too.
                    self.assertEqual(r.stdout.replace("examples\n", ""), output)


if __name__ == "__main__":
    sys.exit(unittest.main())
