"""The example of the README's Python section runs as it stands there, in a
folder that holds the bundled flume example, and writes what it says."""

import shutil

from conftest import SOURCE


def test_the_readme_example_runs(folder, monkeypatch, capsys):
    text = (SOURCE / "README.md").read_text()
    block = text.split("\n## Python\n", 1)[1].split("```python\n", 1)[1].split("```", 1)[0]
    assert len(block.strip().splitlines()) <= 10
    shutil.copytree(SOURCE / "examples" / "flume", folder / "examples" / "flume")
    monkeypatch.chdir(folder)
    exec(compile(block, "README.md", "exec"), {})
    printed = capsys.readouterr().out
    assert "kg/m3 rms" in printed and "scale of the erosion rate" in printed
    for name in ("flume.nc", "flume.tab", "flume.dat"):
        assert (folder / name).stat().st_size > 0
    assert (folder / "flume.txt").read_text() == ""  # no parameter file, no rejected line
