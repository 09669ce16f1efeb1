"""What Python users expect of the package: reprs that say what an object
holds, signatures inspect can read, help that says what comes back, a
missing file that is a FileNotFoundError, and type stubs."""

import inspect
import pathlib
import pydoc
import re

import pytest

import lumora
from conftest import EXAMPLES


def test_reprs_say_mode_lines_and_duration():
    case = lumora.Case.from_file(EXAMPLES / "tidal.in")
    parameters = lumora.Parameters()
    changed = lumora.Parameters()
    changed.set("E0", 4e-5)
    cases = [
        (case, r"^<lumora\.Case MODE 10, 75 data lines of 135000 s: 'Tidal flat: .*\.\.\.'>$"),
        (case.first, r"^<lumora\.FirstLine MODE 10, depth 2\.5 m, 4 bed rows: 'Tidal flat"),
        (parameters, r"^<lumora\.Parameters: the defaults>$"),
        (changed, r"^<lumora\.Parameters: E0 = 4e-05 \(1 of 29 keys changed\)>$"),
        (lumora.run(case), r"^<lumora\.Result MODE 10, 2251 lines \(0 rejected\), to 135000 s"),
        (lumora.Bmi(), r"^<lumora\.Bmi, not initialized>$"),
    ]
    for value, pattern in cases:
        assert re.search(pattern, repr(value)), repr(value)


@pytest.mark.parametrize("function, names", [
    (lumora.run, ["input", "params"]),
    (lumora.Case.from_file, ["path"]),
    (lumora.Case.from_text, ["text"]),
    (lumora.Case.from_frame, ["first_line", "frame"]),
    (lumora.Parameters.from_file, ["path"]),
    (lumora.Parameters.apply_file, ["self", "path"]),
    (lumora.Parameters.set, ["self", "key", "value"]),
    (lumora.Parameters.get, ["self", "key"]),
    (lumora.Result.write, ["self", "base"]),
    (lumora.Bmi.update_until, ["self", "time"]),
])
def test_signatures_can_be_read(function, names):
    assert list(inspect.signature(function).parameters)[:len(names)] == names


def test_help_of_run_says_what_it_returns():
    assert "returns its lumora.Result" in pydoc.render_doc(lumora.run)


@pytest.mark.parametrize("call", [
    lambda path: lumora.run(path),
    lambda path: lumora.Case.from_file(path),
    lambda path: lumora.run(EXAMPLES / "tidal.in", path),
    lambda path: lumora.Parameters().apply_file(path),
    lambda path: lumora.Bmi().initialize(path),
])
def test_a_missing_file_is_an_error_and_a_file_not_found_error(call, folder):
    missing = folder / "missing.in"
    with pytest.raises(FileNotFoundError) as raised:
        call(missing)
    assert isinstance(raised.value, lumora.Error)
    assert raised.value.filename == str(missing) and raised.value.errno == 2
    assert str(raised.value).startswith("Error during opening")  # the program's message
    with pytest.raises(lumora.Error) as other:  # a folder is no missing file
        call(folder)
    assert not isinstance(other.value, FileNotFoundError)


def test_the_package_is_typed():
    package = pathlib.Path(lumora.__file__).parent
    assert (package / "py.typed").is_file()
    stubs = {p.name for p in package.glob("*.pyi")}
    assert {"__init__.pyi", "_lumora.pyi"} <= stubs
    stub = (package / "__init__.pyi").read_text()
    for name in lumora.__all__:
        assert re.search(rf"\b{name}\b", stub), name
