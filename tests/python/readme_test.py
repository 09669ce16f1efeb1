"""The first example of the documentation's Python page runs as it stands there, in a
folder that holds the bundled flume example, and writes what it says."""

import shutil
import textwrap

import readme_text
from conftest import SOURCE


def readme_example():
    """The indented block of the page's first run that imports lumora, dedented."""
    section = readme_text.section("## A first run", subsections=True, root=SOURCE,
                                  text=readme_text.page("python", root=SOURCE))
    examples = [b for b in readme_text.indented_blocks(section) if b[0].strip() == "import lumora"]
    assert len(examples) == 1, "the section should hold one example"
    return textwrap.dedent("\n".join(examples[0])) + "\n"


def test_the_readme_example_runs(folder, monkeypatch, capsys):
    block = readme_example()
    assert len(block.strip().splitlines()) <= 10
    shutil.copytree(SOURCE / "examples" / "flume", folder / "examples" / "flume")
    monkeypatch.chdir(folder)
    exec(compile(block, "python.md", "exec"), {})
    printed = capsys.readouterr().out
    assert "kg/m3 rms" in printed and "scale of the erosion rate" in printed
    for name in ("flume.nc", "flume.tab", "flume.dat"):
        assert (folder / name).stat().st_size > 0
    assert (folder / "flume.txt").read_text() == ""  # no parameter file, no rejected line
