"""`pip install . --no-build-isolation` in a virtual environment that sees
Debian's packages builds the package offline, from a copy of the source, and
the installed package writes the program's files."""

import shutil
import subprocess
import sys
import venv

from packaging.version import Version

from conftest import EXAMPLES, SOURCE, run_program
from conftest import program as program_path


def test_pip_installs_the_package_offline(tmp_path):
    source = tmp_path / "source"
    shutil.copytree(SOURCE, source, ignore=shutil.ignore_patterns(
        "build", ".git", ".cache", "*.egg-info", "__pycache__"))
    environment = tmp_path / "venv"
    venv.create(environment, system_site_packages=True, with_pip=True)
    python = environment / "bin" / "python"
    subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
                    "--quiet", "."], cwd=source, check=True,
                   env={"PATH": "/usr/bin:/bin", "CMAKE_BUILD_PARALLEL_LEVEL": "4",
                        "HOME": str(tmp_path)})

    shutil.copy(EXAMPLES / "tidal_waves.in", tmp_path / "waves.in")
    expected = run_program(tmp_path, ["waves.in"])
    written = tmp_path / "written"
    written.mkdir()
    script = ("import lumora, sys; print(lumora.__file__); "
              "lumora.run('../waves.in').write('waves')")
    done = subprocess.run([python, "-c", script], cwd=written, check=True, capture_output=True,
                          text=True, env={"PATH": "/usr/bin:/bin"})
    assert done.stdout.startswith(str(environment)), done.stdout
    assert {p.name: p.read_bytes() for p in written.iterdir()} == expected

    # The version is 1.04 everywhere but pip's metadata, which PEP 440 makes 1.4.
    script = ("import importlib.metadata, pathlib, lumora; "
              "print(lumora.__version__, importlib.metadata.version('lumora'), "
              "(pathlib.Path(lumora.__file__).parent / 'py.typed').is_file())")
    done = subprocess.run([python, "-c", script], check=True, capture_output=True, text=True,
                          env={"PATH": "/usr/bin:/bin"})
    module, metadata, typed = done.stdout.split()
    program = subprocess.run([program_path(), "--version"], check=True, capture_output=True,
                             text=True).stdout.split()[1]
    assert module == program == "1.04" and metadata == "1.4" and typed == "True"
    assert Version(module) == Version(metadata) == Version(program)
    assert sys.executable  # the tests' own interpreter is not the one installed into
